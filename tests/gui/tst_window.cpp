// The window skeleton: title, size, rows, button row, console and status bar.
#include "support/testwindow.h"

#include "i18n/catalogue.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>

class TestWindowSkeleton : public QObject {
    Q_OBJECT

private slots:
    void firstStart()
    {
        TestWindow w;
        QCOMPARE(w->windowTitle(), i18n::tr("window_title"));
        QCOMPARE(w->size(), QSize(900, 780));
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_ready"));
        QCOMPARE(w->btn_run->objectName(), QStringLiteral("run_btn"));
        QCOMPARE(w->btn_load_res->objectName(), QStringLiteral("load_btn"));
        QVERIFY(w->btn_clr->objectName().isEmpty());
        QVERIFY(w->btn_clr->toolTip().isEmpty());
        QCOMPARE(w->btn_clr->width(), 80);
        QCOMPARE(w->btn_run->toolTip(), i18n::tr("tip_run"));
        QCOMPARE(w->btn_load_res->toolTip(), i18n::tr("tip_load_res"));
        QVERIFY(w->console->isReadOnly());
        QCOMPARE(w->console->maximumHeight(), 120);
        QCOMPARE(w->_grp_console->title(), i18n::tr("grp_console"));
    }

    void extraHeightGoesToResults_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("built size to 1000") << 780 << 1000;
        QTest::newRow("built size to 1500") << 780 << 1500;
        QTest::newRow("1100 to 1500") << 1100 << 1500;
    }

    void extraHeightGoesToResults()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        TestWindow w;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QCOMPARE(w->height(), 780);
        const int anchors = w->_grp_anchors->height();
        const int consoleGroup = w->_grp_console->height();
        const int consoleHeight = w->console->height();
        w->resize(900, from);
        QTRY_COMPARE(w->height(), from);
        QTest::qWait(20);
        const int results = w->_grp_results->height();
        w->resize(900, to);
        QTRY_COMPARE(w->height(), to);
        QTRY_COMPARE(w->_grp_results->height(), results + to - from);
        // Both keep the heights of the built size, whatever the window's height.
        QCOMPARE(w->_grp_anchors->height(), anchors);
        QCOMPARE(w->_grp_console->height(), consoleGroup);
        QCOMPARE(w->console->height(), consoleHeight);
        QVERIFY(w->console->height() <= 120);
    }

    // The results row holds the count and three buttons: in the longer languages the count's text is
    // wider than the room they leave at 900 pixels, and it must wrap rather than widen the window.
    void resultsRowKeepsTheWidth_data() { addLanguageRows(); }

    void resultsRowKeepsTheWidth()
    {
        QFETCH(QString, code);
        TestWindow w;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w->_set_lang(code);
        QString text;
        for (int i = 1; i <= 12; ++i) text += QStringLiteral("%1 Engine %1 : %2 5 10 50\n").arg(i).arg(3000 - i);
        w->_display(text);
        QCOMPARE(w->lbl_count->text(), i18n::tr("lbl_classified", {{"n", 12}}));
        QTest::qWait(20);
        QCOMPARE(w->width(), 900);
        QVERIFY(w->minimumSizeHint().width() <= 900);
        // The whole count stays readable: wrapped at the label's width, it fits in the label's height.
        const QRect needed = w->lbl_count->fontMetrics().boundingRect(
            QRect(0, 0, w->lbl_count->contentsRect().width(), 2000), Qt::TextWordWrap, w->lbl_count->text());
        QVERIFY(needed.height() <= w->lbl_count->contentsRect().height());
        QVERIFY(w->lbl_count->geometry().right() < w->_btn_copy->geometry().left());
    }
};

QTEST_MAIN(TestWindowSkeleton)
#include "tst_window.moc"
