// The real window for the GUI tests, and the small file and row helpers they share.
#include "support/testwindow.h"

#include "anchors/anchorrow.h"
#include "headtohead/h2hwindow.h"
#include "i18n/catalogue.h"
#include "ui/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The folder every settings store of a GUI test lives in: the one the test runner names, or, for a test
// run by hand, a temporary folder removed at exit. Never the user's own location, in any build type.
QString testSettingsFolder()
{
    const QString given = qEnvironmentVariable("KELLMARK_TEST_SETTINGS");
    if (!given.isEmpty()) return given;
    static const QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/kellmark-test-settings-XXXXXX"));
    return temporary.path();
}

// Runs while the application object is built, before any test can open a store.
void isolateSettings()
{
    const QString folder = testSettingsFolder();
    if (folder.isEmpty()) qFatal("no folder for the test settings");
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder);
}
Q_COREAPP_STARTUP_FUNCTION(isolateSettings)

// Refuses to go on when the store ElskoGUI opens is not inside the test's folder.
void requireIsolatedSettings()
{
    const QString file = QSettings(QString::fromLatin1(ORG), QString::fromLatin1(APP)).fileName();
    if (!file.startsWith(testSettingsFolder() + u'/'))
        qFatal("the settings store %s is not the test's own; refusing to touch it", qPrintable(file));
}

} // namespace

void clearTestSettings()
{
    requireIsolatedSettings();
    QSettings settings(QString::fromLatin1(ORG), QString::fromLatin1(APP));
    settings.clear();
    settings.sync();
    // Stores that a test made too large were set aside beside the store: they go too.
    const QFileInfo store(settings.fileName());
    for (const QString &name : QDir(store.absolutePath()).entryList({store.fileName() + QStringLiteral(".too-large*")}))
        QFile::remove(store.absolutePath() + u'/' + name);
}

TestWindow::TestWindow(bool keepSettings)
{
    requireIsolatedSettings();
    if (!keepSettings) clearTestSettings();
    i18n::setCurrentLanguage(QStringLiteral("fr"));
    if (qApp && qApp->styleSheet().isEmpty()) qApp->setStyleSheet(theme::applicationSheet());
    window = std::make_unique<ElskoGUI>();
    auto scripted = std::make_unique<ScriptedDialogs>();
    dialogs = scripted.get();
    window->setDialogs(std::move(scripted));
}

TestWindow::~TestWindow() = default;

QLineEdit *TestWindow::field(const QString &key) const { return window->_fle.value(key); }

void addLanguageRows()
{
    QTest::addColumn<QString>("code");
    for (const QString &code : i18n::languages()) QTest::newRow(qPrintable(code)) << code;
}

QStringList engineChoices(const AnchorRow *row)
{
    QStringList items;
    for (int i = 1; i < row->combo->count(); ++i) items << row->combo->itemText(i);
    return items;
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
    return path;
}

void deliverPosted()
{
    // A delivered event may post the next one (a console pass schedules another); a few rounds settle it.
    for (int round = 0; round < 8; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

bool settle(HeadToHeadWindow *h)
{
    return h && QTest::qWaitFor([h] { return !h->busy(); }, 30000);
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
