// The window's keyboard shortcuts: each presses the button of the same action, so it does exactly
// what a click does and nothing while that button is disabled.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QObject>

class ElskoGUI;
class QPushButton;
class QShortcut;

class WindowShortcuts : public QObject {
    Q_OBJECT

public:
    // Installs the shortcuts on `window`, which owns this object.
    explicit WindowShortcuts(ElskoGUI &window);

    // The keys of each action, as installed; the README and the manual page list the same.
    static QList<QKeySequence> calculateKeys();
    static QList<QKeySequence> browsePgnKeys();
    static QList<QKeySequence> loadResultKeys();
    static QList<QKeySequence> saveResultsKeys();
    static QList<QKeySequence> copyCommandKeys();
    static QList<QKeySequence> loadEnginesKeys();
    static QList<QKeySequence> headToHeadKeys();
    static QList<QKeySequence> quitKeys();
    static QList<QKeySequence> stopKeys();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pressOn(const QList<QKeySequence> &keys, QPushButton *button);

    ElskoGUI &window;
    // Keys that press their button, while it is enabled, only once they have passed every control on
    // their way to the window.
    QMap<QKeySequence, QPushButton *> untaken;
    QList<QKeySequence> windowKeys; // keys taken from a focused line edit that claims them
};
