// The window skeleton: title, size, rows, button row, console and status bar.
#include "support/testwindow.h"

#include "i18n/catalogue.h"

#include <QGroupBox>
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

    void extraHeightGoesToResults()
    {
        TestWindow w;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        // From a height where every group has at least the room it asks for.
        w->resize(900, 1100);
        QTRY_COMPARE(w->height(), 1100);
        QTest::qWait(20);
        const int results = w->_grp_results->height();
        const int anchors = w->_grp_anchors->height();
        const int consoleHeight = w->console->height();
        w->resize(900, 1500);
        QTRY_VERIFY(w->_grp_results->height() > results + 300);
        QCOMPARE(w->_grp_anchors->height(), anchors);
        QCOMPARE(w->console->height(), consoleHeight);
        QVERIFY(w->console->height() <= 120);
    }
};

QTEST_MAIN(TestWindowSkeleton)
#include "tst_window.moc"
