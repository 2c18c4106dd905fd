// One translator of Qt's texts at a time, owned by the application object.
#include "i18n/qttexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace i18n {

// Removes the old translator before loading the new one, so a failed load leaves Qt's built-in
// texts, not the previous language.
bool setQtLanguage(const QString &code)
{
    // Becomes null when the application object deletes its child translator, so no later call uses
    // a dangling pointer.
    static QPointer<QTranslator> installed;
    static QString installedCode;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application) return false;
    // After a failed load `installed` is null, so the same code is tried again.
    if (installed && installedCode == code) return true;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    installedCode.clear();
    auto *translator = new QTranslator(application);
    if (!translator->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    installedCode = code;
    return true;
}

} // namespace i18n
