// One anchor row: index label, tick, engine choice, Elo label and Elo field.
#pragma once

#include "anchors/anchor.h"

#include <QStringList>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStringListModel;

class AnchorRow : public QWidget {
    Q_OBJECT

public:
    explicit AnchorRow(int idx, QWidget *parent = nullptr);

    void _on_toggle(bool checked);
    // Re-sets the Elo label and the no-engine item in the current language.
    void update_lang();
    // Refills the choice with the no-engine item and `engines`, keeping the shown text when still offered.
    void set_engines(const QStringList &engines);
    // Ticks the row, selects `name` when offered and shows `elo`.
    void set_anchor(const QString &name, qint64 elo);
    // The row's anchor, or nothing when unticked, without an engine or without a numeric Elo.
    std::optional<Anchor> get_anchor() const;
    // Unticks, selects the no-engine item and empties the Elo field; the names stay.
    void clear();
    // Marks the row as an anchor that took no effect in the last run (a warning sign beside the Elo,
    // with a tooltip and an accessible description saying so), or takes the mark away. Any change of
    // the row's tick, engine or Elo takes it away too.
    void mark_ignored(bool ignored);
    bool is_marked_ignored() const { return ignored; }

    QCheckBox *chk = nullptr;
    QComboBox *combo = nullptr;
    QLabel *lbl_elo = nullptr;
    QLineEdit *elo_edit = nullptr;
    // The mark of an anchor that took no effect; hidden while the row has none.
    QLabel *lbl_ignored = nullptr;

private:
    bool ignored = false;
    void showIgnoredTexts();
    QStringListModel *names = nullptr; // the choice's entries: the no-engine item, then the engine names
};
