// The window's one way to ask for file names, show message boxes and run popup menus, so that tests
// can answer in place of the user.
#pragma once

#include <QString>

class QAction;
class QMenu;
class QPoint;
class QWidget;

class Dialogs {
public:
    enum class Box { Information, Warning, Critical };

    virtual ~Dialogs() = default;
    // Modal open-file dialog; an empty text when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    // Modal save-file dialog; `dir` may name a proposed file. An empty text when cancelled.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    // Modal message box with one OK button.
    virtual void message(QWidget *parent, Box box, const QString &title, const QString &text) = 0;
    // Modal question with Yes and No, No the default; true for Yes.
    virtual bool question(QWidget *parent, const QString &title, const QString &text) = 0;
    // Shows `menu` at `globalPos` and waits until it closes; the chosen action, or null when dismissed.
    virtual QAction *popup(QMenu *menu, const QPoint &globalPos) = 0;
};

// The real dialogs: QFileDialog, QMessageBox and QMenu::exec.
class QtDialogs : public Dialogs {
public:
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
    void message(QWidget *parent, Box box, const QString &title, const QString &text) override;
    bool question(QWidget *parent, const QString &title, const QString &text) override;
    QAction *popup(QMenu *menu, const QPoint &globalPos) override;
};
