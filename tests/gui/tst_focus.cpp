// Visible focus: every kind of control that takes focus looks different enough when focused (at least
// 3:1 between the same pixels, over at least the area of a 2-pixel ring around it), measured on images
// of the real window; without focus the window looks exactly as the sheet alone paints it; and the
// current language's gold ring is not what focus looks like on a flag.
#include "support/testwindow.h"

#include "anchors/anchorrow.h"
#include "app/windowparts.h"
#include "headtohead/h2hwindow.h"
#include "i18n/catalogue.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <cmath>

namespace {

// WCAG relative luminance of an sRGB colour.
double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixels of `area` whose colour changes by at least 3:1 between the two images.
int pixelsChangedEnough(const QImage &before, const QImage &after, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (contrast(before.pixel(x, y), after.pixel(x, y)) >= 3.0) ++count;
    return count;
}

// The area of a ring `thickness` pixels thick just inside `rect`.
int ringArea(const QSize &size, int thickness)
{
    const int inner = std::max(0, size.width() - 2 * thickness) * std::max(0, size.height() - 2 * thickness);
    return size.width() * size.height() - inner;
}

QImage image(QWidget *widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The window shown and active, with the focus on nothing.
bool shownWithoutFocus(const TestWindow &w)
{
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(&*w)) return false;
    if (QWidget *focused = QApplication::focusWidget()) focused->clearFocus();
    return QApplication::focusWidget() == nullptr;
}

QWidget *controlOfKind(const TestWindow &w, const QString &kind)
{
    if (kind == "gold button") return w->_btn_pgn;
    if (kind == "narrow gold button") return windowparts::browseButton(*w, QStringLiteral("pgn"));
    if (kind == "Calculate button") return w->btn_run;
    if (kind == "Load existing result button") return w->btn_load_res;
    if (kind == "path field") return w.field(QStringLiteral("pgn"));
    if (kind == "Elo field") return w->anchor_rows.at(0)->elo_edit;
    if (kind == "engine list") return w->anchor_rows.at(0)->combo;
    if (kind == "check box, ticked") return w->chk_white;
    if (kind == "check box, not ticked") return w->anchor_rows.at(1)->chk;
    if (kind == "results table") return w->table;
    if (kind == "console") return w->console;
    if (kind == "flag of another language") return w->_flag_btns.value(QStringLiteral("de"));
    if (kind == "flag of the current language") return w->_flag_btns.value(QStringLiteral("fr"));
    return nullptr;
}

// Where the focus shows, in the control's own coordinates: the whole control, or a check box's tick.
QRect component(QWidget *control)
{
    if (auto *box = qobject_cast<QCheckBox *>(control)) {
        QStyleOptionButton option;
        option.initFrom(box);
        return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    }
    return control->rect();
}

// Of the head-to-head window: the page to show and the control of `kind` on it.
QWidget *headToHeadControl(HeadToHeadWindow *h, const QString &kind)
{
    h->tabs->setCurrentIndex(kind == "chart frame" || kind == "image button" ? 2 : kind == "likelihood table" ? 1 : 0);
    if (kind == "current tab") return h->tabs->tabBar();
    if (kind == "crosstable") return h->crosstable;
    if (kind == "likelihood table") return h->los;
    if (kind == "chart frame") return h->chartArea;
    if (kind == "CSV button") return h->btn_csv;
    if (kind == "image button") return h->btn_image;
    return nullptr;
}

// The ring is measured on the control; on the tab bar, on the tab that holds the focus.
QRect headToHeadComponent(QWidget *control)
{
    if (auto *bar = qobject_cast<QTabBar *>(control)) return bar->tabRect(bar->currentIndex());
    return control->rect();
}

// Focus on `control` changes by 3:1 at least a 2 px ring's worth of the pixels of the part that shows it
// (`part`), and taking the focus away gives back the unfocused look.
void verifyFocusRing(QWidget *control, QRect (*part)(QWidget *))
{
    const QImage unfocused = image(control);
    control->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), control);
    const QImage focused = image(control);
    QCOMPARE(focused.size(), unfocused.size());

    const QRect where = part(control);
    const int changed = pixelsChangedEnough(unfocused, focused, where);
    // Rounded corners (radius 4 px at most) take up to 4 px from each corner of the ring.
    const int needed = ringArea(where.size(), 2) - 16;
    QVERIFY2(changed >= needed, qPrintable(QStringLiteral("%1 of %2 px (%3x%4) change by 3:1")
                                               .arg(changed)
                                               .arg(needed)
                                               .arg(where.width())
                                               .arg(where.height())));
    control->clearFocus();
    QCOMPARE(image(control), unfocused);
}

} // namespace

class TestFocus : public QObject {
    Q_OBJECT

private slots:
    void focusChangesEnough_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind :
             {"gold button", "narrow gold button", "Calculate button", "Load existing result button", "path field",
              "Elo field", "engine list", "check box, ticked", "check box, not ticked", "results table", "console",
              "flag of another language", "flag of the current language"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void focusChangesEnough()
    {
        QFETCH(QString, kind);
        TestWindow w;
        AnchorRow *first = w->anchor_rows.at(0);
        first->chk->setChecked(true); // its choice and Elo field take focus only then
        w->_display(QStringLiteral("1 Alpha : 2900 10 12 83\n2 Beta : 2700 2 12 17\n"));
        QVERIFY(shownWithoutFocus(w));
        QWidget *control = controlOfKind(w, kind);
        QVERIFY(control && control->isVisible() && control->isEnabled());

        verifyFocusRing(control, component);
    }

    void headToHeadFocusChangesEnough_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind :
             {"current tab", "crosstable", "likelihood table", "chart frame", "CSV button", "image button"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void headToHeadFocusChangesEnough()
    {
        // The window's own sheet overrides the application's focus rules: it must show focus itself,
        // by the same measure as the main window.
        QFETCH(QString, kind);
        QTemporaryDir dir;
        TestWindow w;
        w.field("pgn")->setText(writeFile(dir.filePath(QStringLiteral("games.pgn")),
                                          "[White \"Alpha\"]\n[Black \"Beta\"]\n[Result \"1-0\"]\n\n1-0\n\n"
                                          "[White \"Beta\"]\n[Black \"Alpha\"]\n[Result \"1/2-1/2\"]\n\n1/2-1/2\n"));
        w->_display(QStringLiteral("1 Alpha : 2900 10 12 83\n2 Beta : 2700 2 12 17\n"));
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(&*w));
        QTest::mouseClick(w->_btn_h2h, Qt::LeftButton);
        auto *h = w->findChild<HeadToHeadWindow *>(QStringLiteral("h2h_window"));
        QVERIFY(h);
        QVERIFY(QTest::qWaitFor([h] { return QApplication::activeWindow() == h; }));
        QWidget *control = headToHeadControl(h, kind);
        QVERIFY(control && control->isVisible() && control->isEnabled());
        if (QWidget *focused = QApplication::focusWidget()) focused->clearFocus();
        QVERIFY(QApplication::focusWidget() == nullptr);

        verifyFocusRing(control, headToHeadComponent);
    }

    void withoutFocusAsTheSheetAlonePaints()
    {
        // The focus rules add a look for focus and change nothing else: with the focus on nothing, the
        // window is pixel for pixel what the sheet and the flags' own styles paint without them.
        TestWindow w;
        w->anchor_rows.at(0)->chk->setChecked(true);
        w->_display(QStringLiteral("1 Alpha : 2900 10 12 83\n2 Beta : 2700 2 12 17\n"));
        QVERIFY(shownWithoutFocus(w));
        const QImage withFocusRules = image(&*w);

        qApp->setStyleSheet(theme::QSS);
        for (const i18n::Language &language : i18n::languageTable())
            w->_flag_btns.value(language.code)->setStyleSheet(theme::flagButtonStyle(language.bar));
        QVERIFY(QApplication::focusWidget() == nullptr);
        const QImage sheetAlone = image(&*w);
        qApp->setStyleSheet(theme::applicationSheet());
        QCOMPARE(withFocusRules.size(), sheetAlone.size());
        QVERIFY(withFocusRules == sheetAlone);
    }

    void currentLanguageRingIsNotFocus()
    {
        // The current language wears a gold ring on a dark button; a focused flag is filled and keeps
        // its thin frame, so neither can pass for the other.
        TestWindow w;
        QVERIFY(shownWithoutFocus(w));
        QPushButton *current = w->_flag_btns.value(QStringLiteral("fr"));
        QPushButton *other = w->_flag_btns.value(QStringLiteral("de"));
        other->setFocus(Qt::TabFocusReason);
        const QImage ring = image(current);
        const QImage focus = image(other);
        const int middle = ring.height() / 2;
        const QColor gold(theme::GOLD);
        QCOMPARE(QColor(ring.pixel(0, middle)), gold);
        QVERIFY(QColor(focus.pixel(0, middle)) != gold);
        QVERIFY(QColor(focus.pixel(1, middle)) != gold);
        // Inside the frame, left of the text.
        QVERIFY(contrast(ring.pixel(3, middle), focus.pixel(3, middle)) >= 3.0);
    }
};

QTEST_MAIN(TestFocus)
#include "tst_focus.moc"
