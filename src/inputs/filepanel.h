// The file panel: the three path fields with their browse buttons, the white-advantage option and the
// engines label, and the detection of the calculator and the result path beside the PGN.
#pragma once

#include "ui/textpass.h"

#include <QGroupBox>
#include <QList>
#include <QMap>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;

class FilePanel : public QGroupBox {
    Q_OBJECT

public:
    // `programFolder` is where the bundled calculator is looked for from, read at each detection.
    FilePanel(QString (*programFolder)(), QWidget *parent);
    ~FilePanel() override;

    // Title, labels, placeholders and option in the current language (the engines label is the
    // window's, which knows the engine list).
    void retranslate(int passes = textpass::AllTexts);
    // The engines label: "no engine" in its dim style, or the count of the names listed in gold.
    void showNoEngine();
    void showEngineCount(int n);

    // The path in field `key` without the blanks around it, as every action that uses the path reads it.
    QString fieldPath(const QString &key) const;
    // The folder part of that path: where the file dialogs start.
    QString fieldDir(const QString &key) const;

    // The PGN path is complete: detects and proposes for it, unless that text was already dealt with.
    void settlePgn();
    // For the PGN `pgn`, when it names a regular file: the calculator beside it into the Elsko field
    // (when elskoReplaceable()), else the bundled one into an empty field; the result path beside it
    // into an empty result field or one that still holds the last proposal.
    void detectFor(const QString &pgn);
    // Whether the Elsko field's text is Kellmark's to replace: empty, the path last detected, or the
    // bundled calculator. Anything else was typed, browsed or restored by the user.
    bool elskoReplaceable() const;
    // Puts `path` into the result field as a proposal, one that a PGN in another folder replaces.
    void proposeResult(const QString &path);
    // When a PGN is set and the Elsko field is empty: the calculator that comes with Kellmark, when
    // there is one, said in the status.
    void proposeBundledElsko();

    // The fields by key, the row labels in row order.
    QMap<QString, QLineEdit *> fields;
    QList<QLabel *> labels;
    QCheckBox *whiteAdvantage = nullptr;
    QLabel *engines = nullptr;

signals:
    // A row's browse button: the field's key, its dialog's filter key and whether the dialog saves.
    void browseRequested(const QString &key, const QString &filterKey, bool save);
    // What a detection has to say in the status bar.
    void statusMessage(const QString &text);

private:
    QString (*const _programFolder)();
    // The PGN text the detection last ran for, the calculator path it last put in the Elsko field and
    // the result path last proposed: what tells Kellmark's own texts from the user's.
    QString _detectedFor;
    QString _elskoDetected;
    QString _proposedResult;
};
