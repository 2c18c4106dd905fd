// Building the match tab, counting the games of the pair chosen on a worker, showing the test's figures and
// writing its report.
#include "headtohead/h2hmatchtab.h"

#include "common/novalue.h"
#include "headtohead/h2hllrpath.h"
#include "headtohead/h2hstats.h"
#include "i18n/catalogue.h"

#include <QAbstractListModel>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <iterator>
#include <utility>

namespace {

// Lets the user pick two engines and test bounds, and shows the figures of their match. A new pair
// or tally goes through updateMatch(), which collects and counts the pair's games on a worker;
// takeGames() keeps them and calls showMatch(). A change of model or bounds goes straight to
// showMatch(), which reuses the counts, fills the table and note and starts the path chart.
// `matchKey` with `matchKeyValid` says which pair the counts belong to, but they are usable only
// once `read` is no longer active.
QDoubleSpinBox *makeSpin(const QString &objectName, double lo, double hi, double step, int decimals, double value,
                         QWidget *parent)
{
    auto *spin = new QDoubleSpinBox(parent);
    spin->setObjectName(objectName);
    spin->setRange(lo, hi);
    spin->setSingleStep(step);
    spin->setDecimals(decimals);
    // After the range and the decimals, because setValue clamps and rounds by those in force:
    // under Qt's default range of 0 to 99.99 a value of -5 would become 0.
    spin->setValue(value);
    // valueChanged then waits until typing is finished, so a half-typed number does not start a
    // new report and a new path at every digit.
    spin->setKeyboardTracking(false);
    return spin;
}

QString verdictText(headtohead::Verdict v)
{
    // Continue leaves the switch and shares the last return with any value not listed.
    switch (v) {
    case headtohead::Verdict::AcceptH0: return i18n::tr("verdict_h2h_h0");
    case headtohead::Verdict::AcceptH1: return i18n::tr("verdict_h2h_h1");
    case headtohead::Verdict::Continue: break;
    }
    return i18n::tr("verdict_h2h_continue");
}

// Indexed by int(MatchRow), for the table's first column and for the report's labels, so the order
// must follow the enum. The assertion below checks the number of keys only; two swapped keys would
// still compile and mislabel their rows.
constexpr const char *kMatchRowKeys[] = {
    "row_h2h_games",        "row_h2h_wdl",         "row_h2h_points", "row_h2h_draws",
    "row_h2h_white",        "row_h2h_black",       "row_h2h_penta",  "row_h2h_elo",
    "row_h2h_nelo",         "row_h2h_los",         "row_h2h_llr",    "row_h2h_verdict",
    "row_h2h_llr_progress", "row_h2h_pairs_ratio", "row_h2h_wl_dd",  "row_h2h_paired"};
static_assert(std::size(kMatchRowKeys) == size_t(HeadToHeadMatchTab::MatchRow::Count), "one key per match row");

// The labels of the choices: their object names and the keys of their texts.
constexpr std::pair<const char *, const char *> kLabels[] = {{"h2h_match_a_lbl", "lbl_h2h_match_a"},
                                                             {"h2h_match_b_lbl", "lbl_h2h_match_b"},
                                                             {"h2h_match_model_lbl", "lbl_h2h_match_model"},
                                                             {"h2h_match_bounds_lbl", "lbl_h2h_match_bounds"},
                                                             {"h2h_match_errors_lbl", "lbl_h2h_match_errors"}};

} // namespace

// The engines of the match choices, one model for both lists: the rows' names as the tables show them,
// each holding its name whole. A field of thousands fills them at once.
class HeadToHeadMatchTab::EngineChoices : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // The reset makes both drop-down lists lose their current entry, so a caller that wants to
    // keep the choice must read it beforehand, as fillChoices() does.
    void setTable(std::shared_ptr<const headtohead::HeadToHead> rows)
    {
        beginResetModel();
        table = std::move(rows);
        endResetModel();
    }
    // A table with the same rows: nothing the lists show changes.
    void swapTable(std::shared_ptr<const headtohead::HeadToHead> rows) { table = std::move(rows); }
    // Borrowed: the pointer is good only while the model holds this table, that is until the next
    // setTable() or swapTable().
    const headtohead::HeadToHead *rows() const { return table.get(); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A valid parent is a row of this flat list, which has no children; without a table the
        // list is empty.
        return parent.isValid() || !table ? 0 : table->engineCount();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!table || !index.isValid() || index.row() >= table->engineCount()) return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole) return table->shownNames().at(index.row());
        // QComboBox::currentData() reads this role by default, so the pair is identified by
        // names() while the lists show shownNames().
        if (role == Qt::UserRole) return table->names().at(index.row());
        return {};
    }

private:
    // Shared with the caller: holding it keeps the table alive for data(), which the views may
    // call at any time.
    std::shared_ptr<const headtohead::HeadToHead> table;
};

HeadToHeadMatchTab::HeadToHeadMatchTab(QWidget *parent)
    : QWidget(parent)
{
    // The choices and bounds above, the figures below.
    setObjectName(QStringLiteral("h2h_match_page"));
    // The signals are connected after everything is built, so the starting values set on the
    // controls do not run showMatch() before the table, the note and the chart exist.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    buildChoices(layout);
    buildTable(layout);
    h2h_llr_path = new LlrPathChart(this);
    layout->addWidget(h2h_llr_path);
    for (QComboBox *box : {match_a, match_b})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { updateMatch(false); });
    // The model and the bounds do not change which games count, so these go to showMatch() without
    // a new read.
    connect(match_model, &QComboBox::currentIndexChanged, this, [this] { showMatch(false); });
    for (QDoubleSpinBox *spin : {match_elo0, match_elo1, match_alpha, match_beta})
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this] { showMatch(false); });
}

void HeadToHeadMatchTab::buildChoices(QVBoxLayout *layout)
{
    auto *choices = new QHBoxLayout();
    match_a = new QComboBox(this);
    match_a->setObjectName(QStringLiteral("h2h_match_a"));
    match_b = new QComboBox(this);
    match_b->setObjectName(QStringLiteral("h2h_match_b"));
    match_model = new QComboBox(this);
    match_model->setObjectName(QStringLiteral("h2h_match_model"));
    // showMatch() tells the models apart by index: 1 is Elo, anything else is normalized Elo.
    // Reordering these entries would swap the tests.
    match_model->addItems({QStringLiteral("nElo"), QStringLiteral("Elo")});
    choiceModel = new EngineChoices(this);
    for (QComboBox *box : {match_a, match_b}) {
        box->setModel(choiceModel);
        // The width comes from the 14 characters set below rather than from the entries, so a long
        // engine name does not widen the row and Qt need not measure thousands of names.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(14);
    }
    // The fields take more than a test allows, so that a value out of place is said in words rather than
    // silently clamped; normalized bounds of several hundred are used between engines far apart.
    match_elo0 = makeSpin(QStringLiteral("h2h_match_elo0"), -100000, 100000, 0.5, 2, 0, this);
    match_elo1 = makeSpin(QStringLiteral("h2h_match_elo1"), -100000, 100000, 0.5, 2, 2, this);
    match_alpha = makeSpin(QStringLiteral("h2h_match_alpha"), 0.0, 1.0, 0.01, 4, 0.05, this);
    match_beta = makeSpin(QStringLiteral("h2h_match_beta"), 0.0, 1.0, 0.01, 4, 0.05, this);
    // Each label before the control it names, the bounds' and the errors' before the first of their two.
    QWidget *const named[] = {match_a, match_b, match_model, match_elo0, match_alpha};
    // The second control of a pair, placed beside the first without a label of its own; null where
    // the label names a single control. All three arrays run in step with kLabels.
    QWidget *const after[] = {nullptr, nullptr, nullptr, match_elo1, match_beta};
    for (size_t i = 0; i < std::size(kLabels); ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(kLabels[i].first));
        label->setBuddy(named[i]);
        choices->addWidget(label);
        choices->addWidget(named[i]);
        if (after[i]) choices->addWidget(after[i]);
    }
    choices->addStretch(1);
    layout->addLayout(choices);
}

void HeadToHeadMatchTab::buildTable(QVBoxLayout *layout)
{
    // Column 0 holds the row's label, column 1 the figures by game and column 2 those by pair.
    match_table = new QTableWidget(int(MatchRow::Count), 3, this);
    match_table->setObjectName(QStringLiteral("h2h_match"));
    match_table->verticalHeader()->hide();
    match_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table instead of walking through its cells.
    match_table->setTabKeyNavigation(false);
    match_table->setWordWrap(false);
    match_table->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < int(MatchRow::Count); ++r)
        for (int c = 0; c < 3; ++c) {
            // Each cell gets its item here, because the code that fills, clears and translates the
            // table uses item(r, c) without a null check.
            auto *item = new QTableWidgetItem();
            item->setTextAlignment(c == 0 ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                          : Qt::Alignment(Qt::AlignCenter));
            match_table->setItem(r, c, item);
        }
    layout->addWidget(match_table, 1);

    auto *below = new QHBoxLayout();
    match_note = new QLabel(this);
    match_note->setObjectName(QStringLiteral("h2h_match_note"));
    match_note->setWordWrap(true);
    // The note can contain engine names, which must not be read as markup.
    match_note->setTextFormat(Qt::PlainText);
    match_copy = new QPushButton(this);
    match_copy->setObjectName(QStringLiteral("h2h_match_copy"));
    // Stays off until showFigures() has put figures in the table; clearFigures() turns it off
    // again.
    match_copy->setEnabled(false);
    connect(match_copy, &QPushButton::clicked, this, &HeadToHeadMatchTab::copyReport);
    below->addWidget(match_note, 1);
    below->addWidget(match_copy, 0, Qt::AlignTop);
    layout->addLayout(below);
}

void HeadToHeadMatchTab::setTable(std::shared_ptr<const headtohead::HeadToHead> table,
                                  std::shared_ptr<const headtohead::Tally> games, bool afterRanking)
{
    // The tally is set before updateMatch(), which builds the key of the read from it.
    // fillChoices() blocks the lists' signals, so the update runs once, with table and tally both
    // new.
    held = std::move(games);
    fillChoices(std::move(table));
    updateMatch(afterRanking);
}

void HeadToHeadMatchTab::swapTable(std::shared_ptr<const headtohead::HeadToHead> table)
{
    // For a table with the same rows only: the choices, the tally and the figures stay as they
    // are, and no read starts.
    choiceModel->swapTable(std::move(table));
}

void HeadToHeadMatchTab::fillChoices(std::shared_ptr<const headtohead::HeadToHead> table)
{
    // Read before the model's reset below, which clears the current entries.
    const QString a = match_a->currentData().toString(), b = match_b->currentData().toString();
    // Copied before `table` is moved into the model; after that the table is reached through
    // choiceModel->rows().
    const QStringList names = table->names();
    // Without the blockers, the reset and the two setCurrentIndex() calls would each run
    // updateMatch(), in between with one engine new and the other old.
    const QSignalBlocker blockA(match_a), blockB(match_b);
    choiceModel->setTable(std::move(table));
    // The names chosen stay chosen; otherwise the first two rows that played each other, or the first two
    // rows when no two did.
    const headtohead::HeadToHead *rows = choiceModel->rows();
    // -1 means no entry: an empty table gives -1 and -1, a single engine 0 and -1.
    int firstA = names.isEmpty() ? -1 : 0, firstB = names.size() > 1 ? 1 : -1;
    // A lambda, so that one return leaves both loops. Row order decides: if row 0 met nobody and
    // row 1 met only row 3, the choice is 1 and 3. When no two rows met, every pair is tried and
    // the defaults above stand.
    [&] {
        for (int i = 0; i < int(names.size()); ++i)
            for (int j = i + 1; j < int(names.size()); ++j)
                if (rows->met(i, j)) {
                    firstA = i;
                    firstB = j;
                    return;
                }
    }();
    int ia = names.indexOf(a), ib = names.indexOf(b);
    // The old choice is kept whole or not at all: if one of the two engines is gone, both fall
    // back to the default pair.
    if (ia < 0 || ib < 0 || ia == ib) {
        ia = firstA;
        ib = firstB;
    }
    match_a->setCurrentIndex(ia);
    match_b->setCurrentIndex(ib);
}

void HeadToHeadMatchTab::updateMatch(bool afterRanking)
{
    // Remembered rather than passed on, since the count may end long after this call. A later call
    // with false does not erase it; showMatch() does, when it really shows something.
    if (afterRanking) pendingAfterRanking = true;
    const QString a = match_a->currentData().toString(), b = match_b->currentData().toString();
    // No match to count: a list without a choice, the same engine twice, or no tally yet. The key
    // is made invalid before showMatch(), which then empties the table, the verdict and the chart.
    if (a.isEmpty() || b.isEmpty() || a == b || !held) {
        stopRead();
        matchResult.reset();
        matchKeyValid = false;
        showMatch(false);
        return;
    }
    const MatchKey key{held, a, b};
    // Same pair and same tally: the counts still hold. If their read is still running, showMatch()
    // returns at once and takeGames() shows them later.
    if (matchKeyValid && key == matchKey) {
        showMatch(afterRanking);
        return;
    }
    // The games of this pair are taken from those held on the worker, in file order with colours and pair
    // keys; a count for another pair stops.
    stopRead();
    matchKey = key;
    // Valid from the start of the read, not from its end, so asking again for the same pair does
    // not restart it. Code that uses the counts must therefore check read.active() as well.
    matchKeyValid = true;
    // No figure of the pair chosen before stays beside the new choice.
    clearFigures();
    match_table->item(int(MatchRow::Games), 1)->setText(i18n::tr("lbl_h2h_match_reading"));
    // The pairs are found there too: they depend on the games alone, not on the bounds or the model, and
    // finding them in a match of a million games takes longer than the window may wait.
    read.start(
        [key](const BackgroundJob::Stop &stop) {
            // The lambda owns a copy of the key and, through it, a share of the tally, so a new
            // tally in the window does not free the games under the worker. It touches no member
            // of the tab.
            PairRead out;
            auto games = std::make_shared<std::vector<headtohead::OpeningGame>>(
                headtohead::matchRecords(*key.games, key.a, key.b, &stop));
            // The records number the first engine 0 and the second 1, whatever their rows in the
            // table; showMatch() passes the same two ids to the path chart. A stopped read skips
            // the count.
            if (!stop) out.counts = headtohead::countMatch(*games, 0, 1);
            out.games = std::move(games);
            return out;
        },
        [this](PairRead result) { takeGames(std::move(result)); });
}

void HeadToHeadMatchTab::takeGames(PairRead result)
{
    // Counts and games are replaced together, so the table and the chart describe the same match.
    matchCounts = result.counts;
    matchGames = std::move(result.games);
    // showMatch() returns early while a read is active, so this works only once the job counts as
    // finished. The flag is passed by value, before showMatch() resets the member.
    showMatch(pendingAfterRanking);
}

void HeadToHeadMatchTab::stopRead()
{
    // With no read running the key stays valid, so finished counts survive this call.
    if (!read.active()) return;
    read.stop();
    // The pair's games were never taken: they are counted again when asked for.
    matchKeyValid = false;
}

void HeadToHeadMatchTab::clearFigures()
{
    for (int r = 0; r < int(MatchRow::Count); ++r)
        for (int c = 1; c < 3; ++c) {
            match_table->item(r, c)->setText(QString());
            match_table->item(r, c)->setToolTip(QString());
        }
    match_note->clear();
    match_copy->setEnabled(false);
}

void HeadToHeadMatchTab::showNote()
{
    QStringList lines;
    // Without a valid pair and a report there is nothing to say, and the label is hidden below.
    if (matchKeyValid && matchResult) {
        const headtohead::MatchReport &m = *matchResult;
        if (m.counts.total.games() == 0)
            lines << i18n::tr("lbl_h2h_match_never_met", {{"name", headtohead::shownName(matchKey.a)},
                                                          {"other", headtohead::shownName(matchKey.b)}});
        if (m.counts.guessed > 0) lines << i18n::tr("lbl_h2h_match_guessed", {{"n", m.counts.guessed}});
        // Several inputs can be wrong at once, and each gets its own line.
        for (headtohead::InputProblem problem : m.problems) {
            switch (problem) {
            case headtohead::InputProblem::EloOrder: lines << i18n::tr("lbl_h2h_match_bad_elo"); break;
            case headtohead::InputProblem::Alpha: lines << i18n::tr("lbl_h2h_match_bad_alpha"); break;
            case headtohead::InputProblem::Beta: lines << i18n::tr("lbl_h2h_match_bad_beta"); break;
            }
        }
    }
    match_note->setText(lines.join(u'\n'));
    // Hidden when empty, so the label takes no room beside the button.
    match_note->setVisible(!lines.isEmpty());
}

void HeadToHeadMatchTab::showMatch(bool afterRanking)
{
    // The pair's games are still being counted: the figures come with them, with the bounds chosen meanwhile.
    if (read.active()) return;
    // Cleared only after the early return above, so a ranking that arrives during a read is still
    // known when the read ends.
    pendingAfterRanking = false;
    clearFigures();
    if (!matchKeyValid) {
        // The verdict is forgotten along with the report, so the next pair is not compared with
        // one from before the gap.
        matchResult.reset();
        shownVerdict.reset();
        h2h_llr_path->clear();
        return;
    }
    const headtohead::MatchCounts &counts = matchCounts;
    const headtohead::MatchModel model =
        match_model->currentIndex() == 1 ? headtohead::MatchModel::Elo : headtohead::MatchModel::NormalizedElo;
    // Worked out from the counts alone, so a new bound does not go through the games again here.
    matchResult = headtohead::matchReport(counts, model, match_elo0->value(), match_elo1->value(), match_alpha->value(),
                                          match_beta->value());
    const headtohead::MatchReport &m = *matchResult;
    showFigures(m);
    showNote();
    // The chart gets the same model, bounds and error rates as the report, and a share of the
    // games rather than a copy. It computes on a worker of its own and may catch up after the
    // table.
    h2h_llr_path->follow(matchGames, 0, 1, model, match_elo0->value(), match_elo1->value(), match_alpha->value(),
                         match_beta->value());

    // A new ranking that turns the verdict from "continue" to a decision says so, once.
    const std::optional<headtohead::Verdict> before = shownVerdict;
    // Stored on every showing, also when only a bound changed. A ranking that turns Continue into
    // AcceptH1 emits decided(); the next one finds AcceptH1 as the verdict before and stays
    // silent.
    shownVerdict = m.verdict;
    if (afterRanking && before == headtohead::Verdict::Continue && m.verdict &&
        *m.verdict != headtohead::Verdict::Continue)
        emit decided(i18n::tr(
            "status_h2h_decided",
            {{"name", headtohead::shownName(matchKey.a) + QStringLiteral(" / ") + headtohead::shownName(matchKey.b)},
             {"msg", verdictText(*m.verdict)}}));
}

void HeadToHeadMatchTab::showFigures(const headtohead::MatchReport &m)
{
    const auto set = [this](MatchRow row, int column, const QString &text) {
        match_table->item(int(row), column)->setText(text);
    };
    const auto tip = [this](MatchRow row, int column, const QString &text) {
        match_table->item(int(row), column)->setToolTip(text);
    };
    // Without pairs most of column 2 is left untouched, so it stays blank as clearFigures() left
    // it; the rows that count pairs or unpaired games are filled regardless.
    const bool paired = m.counts.pairs() > 0;
    set(MatchRow::Games, 1, QString::number(m.counts.total.games()));
    set(MatchRow::Games, 2, QString::number(m.counts.pairs()));
    set(MatchRow::Wdl, 1, headtohead::wdlText(m.counts.total));
    const auto pointsText = [](const headtohead::MatchFigures &f) {
        // With no samples there is no mean to show, so the cell says that there is no value
        // instead of giving a percentage.
        return f.samples > 0 ? headtohead::oneDecimal(f.points) + QStringLiteral(" (") +
                                   headtohead::percentOneDecimal(f.mean) + u')'
                             : novalue::TEXT;
    };
    set(MatchRow::Points, 1, pointsText(m.byGame.figures));
    if (paired) set(MatchRow::Points, 2, pointsText(m.byPair.figures));
    const auto ratio = [](const headtohead::MatchFigures &f) {
        return f.samples > 0 ? headtohead::percentOneDecimal(f.drawRatio) : novalue::TEXT;
    };
    set(MatchRow::Draws, 1, ratio(m.byGame.figures));
    if (paired) set(MatchRow::Draws, 2, ratio(m.byPair.figures));
    set(MatchRow::White, 1, headtohead::wdlText(m.counts.asWhite));
    set(MatchRow::Black, 1, headtohead::wdlText(m.counts.asBlack));
    set(MatchRow::Pentanomial, 1, QString::number(m.counts.unpaired));
    set(MatchRow::Pentanomial, 2, headtohead::pentanomialText(m.counts.pentanomial));
    // Fills the rows that both columns share, from the test by game (c = 1) or by pair (c = 2).
    const auto columnTexts = [&](const headtohead::MatchColumn &column, int c) {
        const headtohead::MatchFigures &f = column.figures;
        // Without spread the value stands alone and the interval, nElo and LOS say why they are missing.
        QString elo = headtohead::plusMinusText(f.elo, f.eloHalfWidth);
        if (f.noSpread && f.elo) elo += QStringLiteral(" ± ") + novalue::TEXT;
        set(MatchRow::Elo, c, elo);
        set(MatchRow::NElo, c, headtohead::plusMinusText(f.nElo, f.nEloHalfWidth));
        set(MatchRow::Los, c, f.los ? headtohead::percentOneDecimal(*f.los) : novalue::TEXT);
        // An empty column also lacks these figures, but for want of games, so the tip about spread
        // is kept for columns with samples.
        if (f.samples > 0 && f.noSpread) {
            const QString why = i18n::tr(c == 1 ? "tip_h2h_no_spread_games" : "tip_h2h_no_spread_pairs");
            for (MatchRow row : {MatchRow::Elo, MatchRow::NElo, MatchRow::Los}) tip(row, c, why);
        }
        set(MatchRow::Llr, c, headtohead::llrText(column.llr, m.bounds));
        const std::optional<double> progress = headtohead::llrProgress(column.llr, m.bounds);
        set(MatchRow::LlrProgress, c, progress ? headtohead::percentOneDecimal(*progress) : novalue::TEXT);
        if (column.verdict) {
            // Marks the one column whose verdict counts: with pairsDecide true, c = 2 gives true
            // and c = 1 false; with it false, the other way round.
            const bool decides = (c == 2) == m.pairsDecide;
            const QString text = verdictText(*column.verdict);
            set(MatchRow::Verdict, c, decides ? i18n::tr("verdict_h2h_decides", {{"msg", text}}) : text);
        }
    };
    columnTexts(m.byGame, 1);
    if (paired) columnTexts(m.byPair, 2);
    // These two ratios exist by pair only, and each can still be missing. The row after them
    // counts games, not pairs: 10 pairs and 3 unpaired games read "20 / 3".
    if (paired) {
        const auto ratioText = [](const std::optional<double> &r) {
            return r ? headtohead::twoDecimals(*r) : novalue::TEXT;
        };
        set(MatchRow::PairsRatio, 2, ratioText(m.pairsRatio()));
        set(MatchRow::WinLossOverDrawDraw, 2, ratioText(m.winLossOverDrawDraw()));
    }
    set(MatchRow::Paired, 2,
        QString::number(2 * m.counts.pairs()) + QStringLiteral(" / ") + QString::number(m.counts.unpaired));
    // Pairs found by the file's order alone are said on every figure of their column.
    if (m.counts.guessed > 0) {
        const QString guessed = i18n::tr("lbl_h2h_match_guessed", {{"n", m.counts.guessed}});
        // After columnTexts(), so on column 2 this tip replaces the one about missing spread.
        for (int r = 0; r < int(MatchRow::Count); ++r) match_table->item(r, 2)->setToolTip(guessed);
    }
    match_copy->setEnabled(true);
    match_table->resizeColumnsToContents();
}

QString HeadToHeadMatchTab::reportText() const
{
    // An empty text means there is nothing to report, and copyReport() relies on that.
    if (!matchKeyValid || !matchResult) return QString();
    const headtohead::MatchReport &m = *matchResult;
    // The report gives Elo, nElo, LOS and LLR from the deciding column only, unlike the table,
    // which shows both.
    const headtohead::MatchColumn &d = m.deciding();
    const headtohead::MatchFigures &f = d.figures;
    QStringList lines;
    const auto line = [&lines](const QString &label, const QString &value) {
        lines << label + QStringLiteral(": ") + value;
    };
    const auto row = [](MatchRow r) { return i18n::tr(kMatchRowKeys[int(r)]); };
    line(i18n::tr("rep_h2h_engines"), i18n::tr("rep_h2h_versus", {{"name", headtohead::shownName(matchKey.a)},
                                                                  {"other", headtohead::shownName(matchKey.b)}}));
    // Games first, then pairs in brackets: 23 games with 10 pairs read "23 (10)".
    line(row(MatchRow::Games),
         QString::number(m.counts.total.games()) + QStringLiteral(" (") + QString::number(m.counts.pairs()) + u')');
    line(row(MatchRow::Wdl), headtohead::wdlText(m.counts.total));
    line(row(MatchRow::Pentanomial), headtohead::pentanomialText(m.counts.pentanomial) + QStringLiteral(" / ") +
                                         QString::number(m.counts.unpaired));
    line(row(MatchRow::Elo), headtohead::plusMinusText(f.elo, f.eloHalfWidth));
    line(row(MatchRow::NElo), headtohead::plusMinusText(f.nElo, f.nEloHalfWidth));
    line(row(MatchRow::Los), f.los ? headtohead::percentOneDecimal(*f.los) : novalue::TEXT);
    QString llr = headtohead::llrText(d.llr, m.bounds);
    // The bounds and the model are added only to an LLR that exists, since they say what it tests;
    // with bounds 0 and 2 the text gains "[0.00, 2.00]" and the model's name.
    if (d.llr) {
        llr += QStringLiteral(" [") + headtohead::twoDecimals(m.elo0) + QStringLiteral(", ") +
               headtohead::twoDecimals(m.elo1) + QStringLiteral("] ") + match_model->currentText();
        if (const std::optional<double> progress = headtohead::llrProgress(d.llr, m.bounds))
            llr += QStringLiteral(", ") + row(MatchRow::LlrProgress) + u' ' + headtohead::percentOneDecimal(*progress);
    }
    line(row(MatchRow::Llr), llr);
    // Names the column the verdict was taken from, by the same flag that picks the deciding
    // column.
    const QString column = i18n::tr(m.pairsDecide ? "col_h2h_match_pairs" : "col_h2h_match_games");
    line(row(MatchRow::Verdict),
         m.verdict ? i18n::tr("rep_h2h_verdict", {{"msg", verdictText(*m.verdict)}, {"name", column}}) : novalue::TEXT);
    return lines.join(u'\n') + u'\n';
}

void HeadToHeadMatchTab::copyReport()
{
    const QString text = reportText();
    // The clipboard keeps what it had, and copied() is not emitted.
    if (text.isEmpty()) return;
    QGuiApplication::clipboard()->setText(text);
    emit copied(i18n::tr("status_h2h_copied"));
}

void HeadToHeadMatchTab::retranslate()
{
    // The constructor gives the labels, the table's headers and the button no text, so this has to
    // run once before the tab is of use, and again after a change of language.
    h2h_llr_path->retranslate();
    match_table->setHorizontalHeaderLabels(
        {i18n::tr("col_h2h_match_figure"), i18n::tr("col_h2h_match_games"), i18n::tr("col_h2h_match_pairs")});
    for (int r = 0; r < int(MatchRow::Count); ++r) match_table->item(r, 0)->setText(i18n::tr(kMatchRowKeys[r]));
    for (const auto &[name, key] : kLabels)
        if (auto *l = findChild<QLabel *>(QString::fromLatin1(name))) {
            l->setText(i18n::tr(key));
            l->setAccessibleName(l->text());
        }
    // The controls are named as their labels say, without the colon.
    const auto spoken = [](const char *key) {
        // Trailing colons and spaces go in any mix, one at a time: "X : " is spoken as "X".
        QString text = i18n::tr(key);
        while (text.endsWith(u':') || text.endsWith(u' ')) text.chop(1);
        return text;
    };
    match_a->setAccessibleName(spoken("lbl_h2h_match_a"));
    match_b->setAccessibleName(spoken("lbl_h2h_match_b"));
    match_model->setAccessibleName(spoken("lbl_h2h_match_model"));
    // On Unix Qt speaks a drop-down list's entry as its name and relates its label (the buddy) instead:
    // the description says what the list chooses there too.
    for (QComboBox *box : {match_a, match_b, match_model}) box->setAccessibleDescription(box->accessibleName());
    match_elo0->setAccessibleName(QStringLiteral("Elo0"));
    match_elo1->setAccessibleName(QStringLiteral("Elo1"));
    match_alpha->setAccessibleName(QStringLiteral("α"));
    match_beta->setAccessibleName(QStringLiteral("β"));
    match_table->setAccessibleName(i18n::tr("tab_h2h_match"));
    match_copy->setText(i18n::tr("btn_h2h_match_copy"));
    match_copy->setAccessibleName(match_copy->text());

    // The figures' words and the note in the new language.
    if (matchKeyValid && matchResult && !read.active()) {
        // The stored report is only written out again: no count, test or path is started, and
        // decided() cannot be emitted.
        showFigures(*matchResult);
        showNote();
    }
    // Last, because the widths depend on the labels and headers set above, also when there are no
    // figures.
    match_table->resizeColumnsToContents();
}
