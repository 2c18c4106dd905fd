// The text catalogue of every language, the current language and the lookup.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <type_traits>

namespace i18n {

// One named value for a placeholder such as {n}: a text, or a whole number written in plain decimal.
struct Arg {
    Arg(const char *name, const QString &text);
    Arg(const char *name, const char *text);
    // Any whole number (int, qint64, qsizetype, ...), written in plain decimal with a minus sign if negative.
    template <typename Integer,
              std::enable_if_t<std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>, int> = 0>
    Arg(const char *name, Integer number)
        : Arg(name, QString::number(qint64(number)))
    {
    }
    QString name;
    QString text;
};

// One language of the interface: its code, the label and bar colour of its flag button, and its own
// name (the button's tooltip).
struct Language {
    QString code;
    QString flag;
    QString bar;
    QString name;
};
// Every language in catalogue order: fr, en, es, nl, de. The catalogue, the current language and the
// flag bar all read this one table.
const QList<Language> &languageTable();
// Their codes, in the same order.
const QStringList &languages();

// The current language; "fr" at every start. Safe to read from any thread while the GUI thread sets it.
QString currentLanguage();
// Sets the current language. Only the GUI thread calls this; any text is accepted, an unknown code reads French.
void setCurrentLanguage(const QString &code);

// Text of `key` in the current language, else French, else the key itself. When `values` is non-empty,
// every placeholder of the text named by a value is replaced by it; inserted values are not scanned again.
QString tr(const QString &key, std::initializer_list<Arg> values = {});

// The catalogue itself, for the invariant checks: the keys of a language in catalogue order, and one text.
QStringList keys(const QString &code);
// The raw text, or a null QString when that language lacks the key.
QString rawText(const QString &code, const QString &key);

} // namespace i18n
