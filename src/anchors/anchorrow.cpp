// One anchor row: its widgets, the engine choice filled from a plain string list, and the anchor it yields.
#include "anchors/anchorrow.h"

#include "anchors/elotext.h"
#include "anchors/enginechoice.h"
#include "i18n/catalogue.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>

#include <algorithm>

AnchorRow::AnchorRow(int idx, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(4);

    // Children are made inside the row, so none is re-styled when it joins the layout.
    auto *index = new QLabel(QStringLiteral("%1.").arg(idx + 1, 2, 10, QLatin1Char('0')), this);
    index->setFixedWidth(26);
    index->setStyleSheet(theme::anchorRowLabelStyle());

    chk = new QCheckBox(this);

    // The layout gives the choice its width; it never measures the engine names for a size hint.
    combo = new EngineChoice(this);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A plain list of texts: thousands of engine names cost one list, not an item object each.
    names = new QStringListModel(QStringList{QString()}, combo);
    combo->setModel(names);

    lbl_elo = new QLabel(this);
    lbl_elo->setStyleSheet(theme::anchorRowLabelStyle());

    elo_edit = new QLineEdit(this);
    elo_edit->setFixedWidth(60);
    elo_edit->setPlaceholderText(QStringLiteral("2900"));
    elo_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    layout->addWidget(index);
    layout->addWidget(chk);
    layout->addWidget(combo);
    layout->addWidget(lbl_elo);
    layout->addWidget(elo_edit);

    lbl_ignored = new QLabel(QStringLiteral("⚠"), this);
    lbl_ignored->setStyleSheet(theme::anchorIgnoredStyle());
    lbl_ignored->hide();
    layout->addWidget(lbl_ignored);

    connect(chk, &QCheckBox::toggled, this, &AnchorRow::_on_toggle);
    // The mark speaks of the anchor as it was run: a change of the row makes it another anchor.
    const auto unmark = [this] { mark_ignored(false); };
    connect(chk, &QCheckBox::toggled, this, unmark);
    connect(combo, &QComboBox::currentIndexChanged, this, unmark);
    connect(elo_edit, &QLineEdit::textChanged, this, unmark);
    _on_toggle(false);
    // The Elo label and the no-engine entry get their texts where a change of language sets them again.
    update_lang();
}

void AnchorRow::_on_toggle(bool checked)
{
    combo->setEnabled(checked);
    elo_edit->setEnabled(checked);
}

void AnchorRow::update_lang()
{
    lbl_elo->setText(i18n::tr("lbl_elo"));
    if (combo->count() > 0) combo->setItemText(0, i18n::tr("no_engine_item"));
    if (ignored) showIgnoredTexts();
}

void AnchorRow::mark_ignored(bool on)
{
    if (on == ignored) return;
    ignored = on;
    lbl_ignored->setVisible(on);
    if (on) {
        showIgnoredTexts();
    } else {
        lbl_ignored->setToolTip(QString());
        lbl_ignored->setAccessibleDescription(QString());
        setAccessibleDescription(QString());
    }
}

void AnchorRow::showIgnoredTexts()
{
    const QString text = i18n::tr("tip_anchor_ignored");
    lbl_ignored->setToolTip(text);
    lbl_ignored->setAccessibleDescription(text);
    // The row's controls carry their own names and descriptions; the row as a whole says it.
    setAccessibleDescription(text);
}

void AnchorRow::set_engines(const QStringList &engines)
{
    const QString shown = combo->currentText();
    QStringList entries;
    entries.reserve(engines.size() + 1);
    entries.append(i18n::tr("no_engine_item"));
    entries.append(engines);
    const int selected = std::max(0, int(entries.indexOf(shown)));
    names->setStringList(entries);
    combo->setCurrentIndex(selected);
}

void AnchorRow::set_anchor(const QString &name, qint64 elo)
{
    chk->setChecked(true);
    const int found = int(names->stringList().indexOf(name));
    if (found >= 0) combo->setCurrentIndex(found);
    elo_edit->setText(QString::number(elo));
    // A value wider than the field shows its start, so that a minus sign is never scrolled out of view.
    elo_edit->setCursorPosition(0);
}

std::optional<Anchor> AnchorRow::get_anchor() const
{
    if (!chk->isChecked()) return std::nullopt;
    const QString name = combo->currentText();
    if (name.isEmpty()) return std::nullopt;
    if (name == i18n::tr("no_engine_item")) return std::nullopt;
    const std::optional<qint64> elo = eloFromText(elo_edit->text());
    if (!elo) return std::nullopt;
    return Anchor{name, *elo};
}

void AnchorRow::clear()
{
    chk->setChecked(false);
    combo->setCurrentIndex(0);
    elo_edit->clear();
}
