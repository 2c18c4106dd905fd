// The real window for the GUI tests, and the small file and row helpers they share.
#include "support/testwindow.h"

#include "anchors/anchorrow.h"
#include "app/theme.h"
#include "i18n/catalogue.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>

void clearTestSettings()
{
    // The runner points XDG_CONFIG_HOME at a folder of the build tree; refuse to touch anything else.
    Q_ASSERT(!qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"));
    QSettings settings(QString::fromLatin1(ORG), QString::fromLatin1(APP));
    settings.clear();
    settings.sync();
}

TestWindow::TestWindow(bool keepSettings)
{
    if (!keepSettings) clearTestSettings();
    i18n::setCurrentLanguage(QStringLiteral("fr"));
    if (qApp && qApp->styleSheet().isEmpty()) qApp->setStyleSheet(theme::QSS);
    window = std::make_unique<ElskoGUI>();
    auto scripted = std::make_unique<ScriptedDialogs>();
    dialogs = scripted.get();
    window->setDialogs(std::move(scripted));
}

TestWindow::~TestWindow() = default;

QLineEdit *TestWindow::field(const QString &key) const
{
    return window->_fle.value(key);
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

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
