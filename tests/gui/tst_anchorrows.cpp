// Anchor rows: their states, reading, refills and clearing, and the window's collection over the rows.
#include "anchors/anchorrow.h"
#include "anchors/enginechoice.h"
#include "i18n/catalogue.h"
#include "support/testwindow.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

// Drives anchor rows on their own, then through the window that owns them. A row is put into a
// known state with fill, which lists engines, ticks the row, selects a name and types an Elo; the
// tests then read it back through get_anchor, the widgets' own state and choices. The window tests
// do the same to several rows and read the collected anchors. The metatype declared here lets an
// optional number be a column of a QTest data table.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {
// Reads the whole list in order, the no-engine item at index 0 included, so that comparisons also
// catch changed order and lost duplicates.
QStringList choices(const AnchorRow &row)
{
    QStringList items;
    for (int i = 0; i < row.combo->count(); ++i) items << row.combo->itemText(i);
    return items;
}

// A ticked row offering `engines` with `name` selected and `elo` typed.
void fill(AnchorRow &row, const QStringList &engines, const QString &name, const QString &elo)
{
    // The engines must go in before the selection, because findText looks only among the items
    // present. A name that is not there gives -1, which leaves the combo with nothing selected.
    row.set_engines(engines);
    row.chk->setChecked(true);
    row.combo->setCurrentIndex(row.combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    row.elo_edit->setText(elo);
}
} // namespace

class TestAnchorRows : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each test function and each data row, so a test that switches to
    // English cannot affect the next one.
    void init() { i18n::setCurrentLanguage(QStringLiteral("fr")); }

    void newRow()
    {
        // The constructor takes a zero-based index and the label shows it one-based with two
        // digits: 0 gives "01." and 9 gives "10.".
        AnchorRow first(0);
        AnchorRow tenth(9);
        // The number label is reached by its place in the layout, so these checks rely on it being
        // the row's first item.
        auto indexLabel = [](AnchorRow &row) { return qobject_cast<QLabel *>(row.layout()->itemAt(0)->widget()); };
        QCOMPARE(indexLabel(first)->text(), QStringLiteral("01."));
        QCOMPARE(indexLabel(tenth)->text(), QStringLiteral("10."));
        QCOMPARE(indexLabel(first)->width(), 26);
        QCOMPARE(indexLabel(first)->styleSheet(), theme::anchorRowLabelStyle());
        QCOMPARE(first.lbl_elo->styleSheet(), theme::anchorRowLabelStyle());
        QCOMPARE(first.lbl_elo->text(), i18n::tr("lbl_elo"));

        QVERIFY(!first.chk->isChecked());
        QVERIFY(first.chk->text().isEmpty());
        QCOMPARE(choices(first), QStringList{i18n::tr("no_engine_item")});
        QVERIFY(!first.combo->isEnabled());
        QVERIFY(!first.combo->isEditable());
        QVERIFY(first.elo_edit->text().isEmpty());
        QVERIFY(!first.elo_edit->isEnabled());
        // The placeholder is only a hint: text() stays empty beside it, and the row yields no
        // anchor from it.
        QCOMPARE(first.elo_edit->placeholderText(), QStringLiteral("2900"));
        QCOMPARE(first.elo_edit->width(), 60);
        QVERIFY(first.elo_edit->alignment() & Qt::AlignRight);
        QVERIFY(!first.get_anchor());
    }

    void toggleKeepsContents()
    {
        AnchorRow row(0);
        fill(row, {"EngineA", "EngineB"}, "EngineB", "2900");
        QVERIFY(row.combo->isEnabled());
        QVERIFY(row.elo_edit->isEnabled());
        QCOMPARE(row.get_anchor(), std::optional<Anchor>(Anchor{"EngineB", 2900}));

        // Unticking disables the two inputs but must not empty them, so that ticking again brings
        // back the same anchor.
        row.chk->setChecked(false);
        QVERIFY(!row.combo->isEnabled());
        QVERIFY(!row.elo_edit->isEnabled());
        QCOMPARE(row.combo->currentText(), QStringLiteral("EngineB"));
        QCOMPARE(row.elo_edit->text(), QStringLiteral("2900"));
        QVERIFY(!row.get_anchor());

        // Without a position the click would go to the centre of the widget. The box has no text,
        // so the click is aimed near the left edge, where the indicator is drawn.
        QTest::mouseClick(row.chk, Qt::LeftButton, {}, QPoint(5, row.chk->height() / 2));
        QVERIFY(row.chk->isChecked());
        QCOMPARE(row.get_anchor(), std::optional<Anchor>(Anchor{"EngineB", 2900}));
    }

    void readsEloText_data()
    {
        QTest::addColumn<QString>("elo");
        QTest::addColumn<std::optional<qint64>>("expected");
        // A typed variable is needed because QTest checks the type of each streamed value against
        // its column, and std::nullopt has a type of its own.
        const std::optional<qint64> none;
        QTest::newRow("empty (placeholder is no value)") << QString() << none;
        // The fraction is cut off and not rounded: 2900.9 gives 2900, where rounding would give
        // 2901.
        QTest::newRow("fraction") << QStringLiteral("2900.9") << std::optional<qint64>(2900);
        // Cutting goes towards zero, so -0.5 gives 0 and not -1; zero is still a value and differs
        // from no anchor.
        QTest::newRow("minus one half") << QStringLiteral("-0.5") << std::optional<qint64>(0);
        QTest::newRow("blanks around") << QStringLiteral(" 3000 ") << std::optional<qint64>(3000);
        QTest::newRow("exponent") << QStringLiteral("1e3") << std::optional<qint64>(1000);
        // A comma is neither a decimal nor a grouping sign here, even with French as the current
        // language.
        QTest::newRow("comma") << QStringLiteral("2,900") << none;
        QTest::newRow("inf") << QStringLiteral("inf") << none;
        QTest::newRow("nan") << QStringLiteral("nan") << none;
        // The text has the form of a number but overflows a double, so it must be refused like
        // "inf" rather than converted to an integer.
        QTest::newRow("beyond double range") << QStringLiteral("1e999") << none;
    }

    void readsEloText()
    {
        QFETCH(QString, elo);
        QFETCH(std::optional<qint64>, expected);
        AnchorRow row(3);
        fill(row, {"EngineA"}, "EngineA", elo);
        const std::optional<Anchor> anchor = row.get_anchor();
        // Presence is compared first, so the anchor is dereferenced below only when it holds a
        // value.
        QCOMPARE(anchor.has_value(), expected.has_value());
        if (expected) QCOMPARE(*anchor, (Anchor{"EngineA", *expected}));
    }

    // Rows that are ticked and hold an Elo still yield nothing without a real engine.
    void yieldsNothingWithoutEngine()
    {
        AnchorRow row(0);
        // The row puts its own no-engine item first, so these names land at indexes 1, 2 and 3,
        // and two items show the same text.
        row.set_engines({QString(), i18n::tr("no_engine_item"), "EngineA"});
        row.chk->setChecked(true);
        row.elo_edit->setText(QStringLiteral("2900"));

        row.combo->setCurrentIndex(0);
        QVERIFY(!row.get_anchor());
        row.combo->setCurrentIndex(1); // the empty name
        QVERIFY(!row.get_anchor());
        row.combo->setCurrentIndex(2); // an engine named like the no-engine item
        QVERIFY(!row.get_anchor());
        row.combo->setCurrentIndex(3);
        QVERIFY(row.get_anchor());

        row.combo->setCurrentIndex(0);
        i18n::setCurrentLanguage(QStringLiteral("en"));
        // Changing the language does not by itself retext a row; update_lang does, and the
        // relabelled first item must still count as no engine.
        row.update_lang();
        QCOMPARE(row.combo->itemText(0), i18n::tr("no_engine_item"));
        QCOMPARE(row.lbl_elo->text(), i18n::tr("lbl_elo"));
        QVERIFY(!row.get_anchor());
    }

    void refillKeepsOrDropsSelection()
    {
        AnchorRow row(0);
        fill(row, {"EngineA", "EngineB", "EngineC"}, "EngineB", "2850");

        // EngineB moves from index 2 to index 1 and also appears at 3. The selection follows the
        // name, not the index, and takes the first match.
        row.set_engines({"EngineB", "EngineZ", "EngineB"});
        QCOMPARE(choices(row), (QStringList{i18n::tr("no_engine_item"), "EngineB", "EngineZ", "EngineB"}));
        QCOMPARE(row.combo->currentIndex(), 1);

        row.set_engines({"engineb", "EngineA"}); // case matters: EngineB is gone
        // A lost name falls back to the no-engine item. The tick and the Elo stay, so only the
        // engine has to be chosen again.
        QCOMPARE(row.combo->currentIndex(), 0);
        QVERIFY(row.chk->isChecked());
        QCOMPARE(row.elo_edit->text(), QStringLiteral("2850"));
        QVERIFY(!row.get_anchor());

        row.set_engines({});
        QCOMPARE(choices(row), QStringList{i18n::tr("no_engine_item")});
    }

    void setAnchorAndClear()
    {
        AnchorRow row(0);
        row.set_engines({"EngineA", "enginea", "EngineB"});
        // The row starts unticked: setting an anchor ticks it, which enables its inputs. The name
        // is matched by case, hence index 2 and not 1.
        row.set_anchor(QStringLiteral("enginea"), -12);
        QVERIFY(row.chk->isChecked());
        QVERIFY(row.combo->isEnabled());
        QCOMPARE(row.combo->currentIndex(), 2);
        QCOMPARE(row.elo_edit->text(), QStringLiteral("-12"));

        // A name that is not offered leaves the selection as it was.
        row.set_anchor(QStringLiteral("Missing"), 3100);
        QCOMPARE(row.combo->currentText(), QStringLiteral("enginea"));
        // The Elo is written even when the name is not found.
        QCOMPARE(row.elo_edit->text(), QStringLiteral("3100"));

        row.clear();
        QVERIFY(!row.chk->isChecked());
        QCOMPARE(row.combo->currentIndex(), 0);
        QVERIFY(row.elo_edit->text().isEmpty());
        // Clearing resets the choice, not what is on offer: the engine list remains.
        QCOMPARE(choices(row), (QStringList{i18n::tr("no_engine_item"), "EngineA", "enginea", "EngineB"}));
    }

    void windowCollectsAnchorsInRowOrder()
    {
        TestWindow w;
        QCOMPARE(w->anchor_rows.size(), MAX_ANCHORS);
        QVERIFY(w->_get_anchors().isEmpty());
        const QStringList engines = {"EngineA", "EngineB"};
        w->_set_engines(engines);

        // The rows are filled in the order 4, 1, 7, so a result in filling order would differ from
        // the expected row order. Row 7 is left out while it has no Elo.
        fill(*w->anchor_rows[4], engines, "EngineA", "2800");
        fill(*w->anchor_rows[1], engines, "EngineB", "3000.7");
        fill(*w->anchor_rows[7], engines, "EngineB", ""); // ticked, but no Elo
        QCOMPARE(w->_get_anchors(), (AnchorList{{"EngineB", 3000}, {"EngineA", 2800}}));

        // An engine anchored in two rows is passed on twice; the collection does not merge
        // duplicates.
        fill(*w->anchor_rows[7], engines, "EngineA", "2700"); // the same engine twice
        QCOMPARE(w->_get_anchors(), (AnchorList{{"EngineB", 3000}, {"EngineA", 2800}, {"EngineA", 2700}}));

        w->_btn_clr_anchors->click();
        QVERIFY(w->_get_anchors().isEmpty());
        for (AnchorRow *row : w->anchor_rows) {
            QVERIFY(!row->chk->isChecked());
            QCOMPARE(row->combo->currentIndex(), 0);
            QVERIFY(row->elo_edit->text().isEmpty());
            QCOMPARE(choices(*row), (QStringList{i18n::tr("no_engine_item"), "EngineA", "EngineB"}));
        }
        QCOMPARE(w->_engines, engines); // clearing the rows leaves the engine list alone
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_ready"));
    }

    // The engine choice builds its popup only when it first opens, yet sizes and opens like a plain
    // drop-down list that adjusts to twelve characters, whatever the length of the names.
    void engineChoiceSizesAndOpensLikeAPlainList()
    {
        TestWindow w;
        const QStringList engines = {"An engine whose name is far longer than twelve characters", "B"};
        w->_set_engines(engines);
        AnchorRow *row = w->anchor_rows.at(0);
        auto *choice = qobject_cast<EngineChoice *>(row->combo);
        QVERIFY(choice);
        // The plain list is a child of the same row, so it takes on the same inherited font and
        // style and its size can be compared.
        QComboBox reference(row);
        reference.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        reference.setMinimumContentsLength(12);
        reference.addItems(choices(*row));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(&*w));
        // Polishing applies the style, on which the size hints depend.
        reference.ensurePolished();
        QCOMPARE(choice->sizeHint(), reference.sizeHint());
        QCOMPARE(choice->minimumSizeHint(), reference.minimumSizeHint());
        // Asking for the size hints must not have built the popup. This has to come before the
        // calls to view() below.
        QVERIFY(!choice->hasPopup());

        // An unticked row has its choice disabled, so it is ticked before the popup is opened.
        row->chk->setChecked(true);
        choice->showPopup();
        QVERIFY(choice->hasPopup());
        QTRY_VERIFY(choice->view()->isVisible());
        QCOMPARE(choice->view()->model()->rowCount(), engines.size() + 1);
        QCOMPARE(choice->view()->font(), choice->font());
        // With uniform item sizes the view measures one item instead of each, which keeps a long
        // engine list quick to open.
        QVERIFY(qobject_cast<QListView *>(choice->view())->uniformItemSizes());
        choice->hidePopup();
        // Once built, the popup follows the list's later changes as Qt's own does.
        row->set_engines({"C"});
        // Two rows: the no-engine item and "C".
        QCOMPARE(choice->view()->model()->rowCount(), 2);
    }
};

QTEST_MAIN(TestAnchorRows)
#include "tst_anchorrows.moc"
