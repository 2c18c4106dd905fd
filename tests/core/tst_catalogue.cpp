// The text catalogue: the invariants that every language must keep, checked over all five tables, and the
// lookup rules (fallbacks, substitution, the current language read from another thread).
#include "i18n/catalogue.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

// Besides being one of the five languages, French is the text that unknown languages fall back to
// and the state that cleanup restores.
const QString kFr = QStringLiteral("fr");
const QString kEn = QStringLiteral("en");

// Named values for a lookup row: a text or a whole number under each name.
using Values = QList<QPair<QString, QVariant>>;

// The placeholder names of a text, in order of appearance.
QStringList placeholders(const QString &text)
{
    // The class between the braces excludes braces, so a match cannot run from one placeholder
    // into the next: "{n} anchor(s) loaded from {file}." gives n, then file. An empty pair "{}"
    // also matches and gives an empty name, which the list of known names in
    // placeholdersMatchEnglish then rejects.
    static const QRegularExpression re(QStringLiteral("\\{([^{}]*)\\}"));
    QStringList names;
    for (auto it = re.globalMatch(text); it.hasNext();) names << it.next().captured(1);
    return names;
}

// Pairs of (code, key) for every text of the catalogue, for the per-text checks.
struct Text {
    // Code and key travel with the text so that a failing check can name the very entry it stopped
    // at.
    QString code;
    QString key;
    QString text;
};

QList<Text> allTexts()
{
    // Read through rawText, so placeholders are still in place and the current language plays no
    // part.
    QList<Text> all;
    for (const QString &code : i18n::languages())
        for (const QString &key : i18n::keys(code)) all.append({code, key, i18n::rawText(code, key)});
    return all;
}

// A leading symbol or mark and the blanks after it, as in "♟  " or "— "; empty for a text that starts with a
// letter, a digit or a placeholder.
QString leadingSymbol(const QString &text)
{
    if (text.isEmpty()) return {};
    // A symbol beyond the 16-bit range takes two QChars, so the pair is joined before it is
    // classified; half of a pair says nothing about letter or digit.
    const char32_t first = text.at(0).isHighSurrogate() && text.size() > 1
                               ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                               : char32_t(text.at(0).unicode());
    if (QChar::isLetterOrNumber(first) || first == U'{') return {};
    // Counted in QChars, not in symbols: "📂 " starts at 2 and ends at 3 with its blank, while "♟
    // " starts at 1 and also ends at 3 with its two blanks.
    qsizetype end = QChar::requiresSurrogates(first) ? 2 : 1;
    while (end < text.size() && text.at(end) == u' ') ++end;
    return text.left(end);
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared, and a slot whose name
// ends in _data supplies the rows for the test of the same name. The tests share one piece of
// state, the catalogue's current language; cleanup resets it, so no test depends on what the one
// before it selected.
class TestCatalogue : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row, also when one has
    // failed, so a language set by lookup or readWhileSwitching does not leak into the next.
    void cleanup() { i18n::setCurrentLanguage(kFr); }

    void languagesInOrder()
    {
        // The order is part of the contract here, not just the set of codes: the flags and names
        // below are compared position by position against it.
        QCOMPARE(i18n::languages(), (QStringList{"fr", "en", "es", "nl", "de"}));
        // This test is declared first, so no cleanup has run yet and the value read is the one the
        // catalogue starts with.
        QCOMPARE(i18n::currentLanguage(), kFr);
        // One table gives the codes, the flags and the languages' own names.
        QStringList codes, flags, names;
        for (const i18n::Language &language : i18n::languageTable()) {
            codes << language.code;
            flags << language.flag;
            names << language.name;
        }
        QCOMPARE(codes, i18n::languages());
        QCOMPARE(flags, (QStringList{"FR", "EN", "ES", "NL", "DE"}));
        QCOMPARE(names, (QStringList{"Français", "English", "Español", "Nederlands", "Deutsch"}));
    }

    void sameKeysInEveryLanguage()
    {
        // The 77 keys of the window come first, in their order; the head-to-head window's follow them.
        const QStringList french = i18n::keys(kFr);
        // A set drops duplicates, so equal sizes mean that no key occurs twice. Checking French is
        // enough, because the last line of this test holds the other lists equal to it.
        QCOMPARE(QSet<QString>(french.begin(), french.end()).size(), french.size());
        const QStringList original = french.mid(0, 77);
        // mid returns a shorter list when there are fewer keys, without complaint. This check
        // comes before first() and last(), which need a list that is not empty.
        QCOMPARE(original.size(), 77);
        // Lower-case words joined by single underscores, with no digits: "window_title" fits,
        // while "btn_h2h" would fail and has to stand after the first 77.
        static const QRegularExpression keyShape(QStringLiteral("^[a-z]+(_[a-z]+)*$"));
        for (const QString &key : original) QVERIFY2(keyShape.match(key).hasMatch(), qPrintable(key));
        QCOMPARE(original.first(), QStringLiteral("window_title"));
        QCOMPARE(original.last(), QStringLiteral("dlg_anchor_min_d"));
        // Later keys may hold digits, as in btn_h2h.
        static const QRegularExpression laterShape(QStringLiteral("^[a-z][a-z0-9]*(_[a-z0-9]+)*$"));
        for (const QString &key : french.mid(77)) QVERIFY2(laterShape.match(key).hasMatch(), qPrintable(key));
        QCOMPARE(french.at(77), QStringLiteral("btn_h2h"));
        // Lists are compared, not sets, so each language must hold the same keys in the same
        // order. A key added to one table has to be added at the same place in the other four.
        for (const QString &code : i18n::languages()) QCOMPARE(i18n::keys(code), french);
    }

    void everyTextWellFormed()
    {
        static const QRegularExpression placeholder(QStringLiteral("\\{[^{}]*\\}"));
        for (const Text &t : allTexts()) {
            // A QVERIFY2 failure shows this text, such as "de btn_run", since the loop itself
            // leaves no trace of which entry was being checked.
            const QByteArray where = (t.code + u' ' + t.key).toUtf8();
            QVERIFY2(!t.text.isEmpty(), where);
            // Trimming also strips line breaks and tabs, so a stray one at either end fails here.
            QVERIFY2(t.text.trimmed() == t.text, where);
            // Two blanks in a row are allowed at this point; doubleBlanks and noOtherDoubleBlanks
            // settle where they may stand.
            QVERIFY2(!t.text.contains(u"   "), where);
            QString rest = t.text;
            // Once the whole placeholders are gone, a brace that remains has no partner: "{n
            // engines" keeps its opening brace. Nested braces fail too, as "{{n}}" loses its inner
            // part and leaves "{}".
            rest.remove(placeholder);
            QVERIFY2(!rest.contains(u'{') && !rest.contains(u'}'), where);
            // The look-alikes that a translation slips in: three dots, en dash, variation selector, CR.
            QVERIFY2(!t.text.contains(u"..."), where);
            // The longer em dash is a different character and passes; the window title uses it.
            QVERIFY2(!t.text.contains(u'\u2013'), where);
            QVERIFY2(!t.text.contains(u'\uFE0F'), where);
            QVERIFY2(!t.text.contains(u'\r'), where);
        }
    }

    void placeholdersMatchEnglish()
    {
        // The closed list of names a text may use. A text with a new placeholder needs its name
        // added here, which also catches a misspelt name that the English table and the
        // translations share.
        static const QSet<QString> names = {"n",     "file",  "name",  "elo",   "code",  "path",  "msg",      "size",
                                            "limit", "rows",  "total", "tip",   "key",   "other", "names",    "aside",
                                            "pct",   "time",  "games", "m",     "llr",   "x",     "opponent", "colour",
                                            "round", "words", "pairs", "white", "black", "engine"};
        int keysWithPlaceholders = 0;
        const QStringList keys = i18n::keys(kEn);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString &key = keys.at(i);
            const QStringList english = placeholders(i18n::rawText(kEn, key));
            // Counted for the window's first 77 keys alone, so placeholders in later keys leave
            // the expected 15 below unchanged.
            if (!english.isEmpty() && i < 77) ++keysWithPlaceholders;
            // No name may occur twice within one text.
            QCOMPARE(QSet<QString>(english.begin(), english.end()).size(), english.size());
            for (const QString &name : english) QVERIFY2(names.contains(name), qPrintable(key));
            // The lists are compared in order, so a translation must keep the English sequence as
            // well as the names: with "{n} … {file}" in English, a text that puts the file first
            // fails.
            for (const QString &code : i18n::languages())
                QVERIFY2(placeholders(i18n::rawText(code, key)) == english, qPrintable(code + u' ' + key));
        }
        QCOMPARE(keysWithPlaceholders, 15);
        // These fix the English side itself, which the loop takes as given. Without them a
        // placeholder dropped from all five tables at once could pass.
        QCOMPARE(placeholders(i18n::rawText(kEn, "status_anc_loaded")), (QStringList{"n", "file"}));
        QCOMPARE(placeholders(i18n::rawText(kEn, "status_res_loaded")), (QStringList{"file", "n"}));
        QCOMPARE(placeholders(i18n::rawText(kEn, "status_anc_added")), (QStringList{"name", "elo"}));
        QCOMPARE(placeholders(i18n::rawText(kEn, "dlg_h2h_title")), (QStringList{"file"}));
        QCOMPARE(placeholders(i18n::rawText(kEn, "lbl_h2h_left_out")), (QStringList{"n"}));
    }

    void leadingSymbolsMatchEnglish()
    {
        for (const QString &key : i18n::keys(kEn)) {
            const QString english = leadingSymbol(i18n::rawText(kEn, key));
            // The check runs one way. A key whose English text starts with a letter, digit or
            // placeholder is skipped, so a symbol that a translation puts in front of such a text
            // is not noticed here.
            if (english.isEmpty()) continue;
            for (const QString &code : i18n::languages())
                QVERIFY2(i18n::rawText(code, key).startsWith(english), qPrintable(code + u' ' + key));
        }
        // Proves that the helper does find symbols, one of a single QChar and one of two. If it
        // returned nothing, the loop above would skip each key and pass without checking anything.
        QCOMPARE(leadingSymbol(i18n::rawText(kEn, "btn_run")), QStringLiteral("♟  "));
        QCOMPARE(leadingSymbol(i18n::rawText(kEn, "btn_load_res")), QStringLiteral("📂 "));
    }

    void lineBreaksOnlyInThreeKeys()
    {
        const QSet<QString> twoLines = {"err_elsko_missing", "dlg_elsko_notfound_d", "dlg_anchor_min_d"};
        for (const Text &t : allTexts()) {
            const QByteArray where = (t.code + u' ' + t.key).toUtf8();
            // The break count is exact in both directions: one in each of the three keys, none
            // elsewhere.
            QVERIFY2(t.text.count(u'\n') == (twoLines.contains(t.key) ? 1 : 0), where);
            if (twoLines.contains(t.key)) {
                // One break was just verified, and a failed QVERIFY2 leaves the test, so the split
                // gives exactly two parts and at(1) is in range.
                const QStringList lines = t.text.split(u'\n');
                // everyTextWellFormed trims just the outer ends of a text; blanks next to the
                // break inside it are caught here.
                QVERIFY2(lines.at(0).trimmed() == lines.at(0) && !lines.at(0).isEmpty(), where);
                QVERIFY2(lines.at(1).trimmed() == lines.at(1) && !lines.at(1).isEmpty(), where);
            }
        }
        // Everything after the first break must be the placeholder alone, so the path gets a line
        // to itself.
        QCOMPARE(i18n::rawText(kEn, "dlg_elsko_notfound_d").section(u'\n', 1), QStringLiteral("{path}"));
    }

    void doubleBlanks_data()
    {
        // Each key that holds double blanks: what stands around them, how often, and how many pairs in all.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("pairs");
        // The title has two dashes with a double blank on either side of each, hence the fragment
        // twice and 2 × 2 = 4 pairs.
        QTest::newRow("window_title") << "window_title"
                                      << "  —  " << 2 << 4;
        QTest::newRow("btn_run") << "btn_run"
                                 << "♟  " << 1 << 1;
        QTest::newRow("chk_white") << "chk_white"
                                   << "  (-W)" << 1 << 1;
        QTest::newRow("grp_anchors") << "grp_anchors"
                                     << "  (" << 1 << 1;
        QTest::newRow("status_ready") << "status_ready"
                                      << ".  " << 1 << 1;
        QTest::newRow("status_done") << "status_done"
                                     << "✅  " << 1 << 1;
        QTest::newRow("status_res_loaded") << "status_res_loaded"
                                           << "  —" << 1 << 1;
        QTest::newRow("status_anc_full") << "status_anc_full"
                                         << "⚠  " << 1 << 1;
        // One separator dot with a double blank on both sides: the fragment occurs once but holds
        // two pairs.
        QTest::newRow("lbl_classified") << "lbl_classified"
                                        << "  ·  " << 1 << 2;
        QTest::newRow("btn_h2h") << "btn_h2h"
                                 << "⚔  " << 1 << 1;
        QTest::newRow("btn_stop") << "btn_stop"
                                  << "■  " << 1 << 1;
        QTest::newRow("btn_follow") << "btn_follow"
                                    << "⟳  " << 1 << 1;
    }

    void doubleBlanks()
    {
        QFETCH(QString, key);
        QFETCH(QString, fragment);
        QFETCH(int, times);
        QFETCH(int, pairs);
        for (const QString &code : i18n::languages()) {
            const QString text = i18n::rawText(code, key);
            // QString::count counts overlapping matches, so three blanks in a row would count as
            // two pairs. The total guards against extra double blanks elsewhere in the text, while
            // the fragment count below guards their place.
            QVERIFY2(text.count(u"  ") == pairs, qPrintable(code));
            QVERIFY2(text.count(fragment) == times, qPrintable(code));
        }
    }

    void noOtherDoubleBlanks()
    {
        // Must name the same keys as the rows of doubleBlanks_data. A key listed here without a
        // row there would have its double blanks checked by neither test.
        const QSet<QString> withDoubles = {"window_title",   "btn_run",     "chk_white",         "grp_anchors",
                                           "status_ready",   "status_done", "status_res_loaded", "status_anc_full",
                                           "lbl_classified", "btn_h2h",     "btn_stop",          "btn_follow"};
        for (const Text &t : allTexts())
            if (!withDoubles.contains(t.key)) QVERIFY2(!t.text.contains(u"  "), qPrintable(t.code + u' ' + t.key));
    }

    void untranslatedWordsKept()
    {
        // Matched as plain, case-sensitive substrings, so entries may overlap: "Elsko.exe" in a
        // text counts for "Elsko" as well.
        const QStringList words = {"Elsko",
                                   "PGN",
                                   "Elo",
                                   "White/Black",
                                   "(-W)",
                                   "Elsko.exe",
                                   "anchors.csv",
                                   "rating.txt",
                                   "(*.pgn)",
                                   "(*.exe)",
                                   "(*.txt)",
                                   "(*.*)",
                                   QStringLiteral("(σ = 400·√(p·(1−p)/n))")};
        for (const QString &key : i18n::keys(kEn)) {
            const QString english = i18n::rawText(kEn, key);
            for (const QString &word : words) {
                const qsizetype times = english.count(word);
                // English decides which words apply to a key. A word it lacks is not looked for in
                // the translations.
                if (times == 0) continue;
                for (const QString &code : i18n::languages())
                    QVERIFY2(i18n::rawText(code, key).count(word) == times,
                             qPrintable(code + u' ' + key + u' ' + word));
            }
        }
        // These labels read the same in all five languages, down to the blank before the colon.
        // The result label translates its first word ("Result", "Résultat"), so just its ending is
        // compared.
        for (const QString &code : i18n::languages()) {
            QCOMPARE(i18n::rawText(code, "lbl_pgn"), QStringLiteral("PGN :"));
            QCOMPARE(i18n::rawText(code, "lbl_elsko"), QStringLiteral("Elsko exe :"));
            QCOMPARE(i18n::rawText(code, "lbl_elo"), QStringLiteral("Elo :"));
            QVERIFY(i18n::rawText(code, "lbl_result").endsWith(QStringLiteral(" .txt :")));
        }
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("key");
        // Holds the arguments as data, since a row cannot store the initializer list that tr
        // takes; lookup turns them back into one.
        QTest::addColumn<Values>("values");
        QTest::addColumn<QString>("expected");

        QTest::newRow("english result label") << "en"
                                              << "lbl_result" << Values{} << "Result .txt :";
        QTest::newRow("french result label") << "fr"
                                             << "lbl_result" << Values{} << "Résultat .txt :";
        QTest::newRow("pgn label en") << "en"
                                      << "lbl_pgn" << Values{} << "PGN :";
        QTest::newRow("pgn label fr") << "fr"
                                      << "lbl_pgn" << Values{} << "PGN :";
        // An unknown key comes back as itself, so a missing text shows up by name. The next row
        // shows that values do not change this.
        QTest::newRow("unknown key") << "de"
                                     << "no_such_key" << Values{} << "no_such_key";
        QTest::newRow("unknown key with values") << "nl"
                                                 << "no_such_key" << Values{{"n", 3}} << "no_such_key";
        // Neither "it" nor the empty code has a table, and both rows expect the French text.
        QTest::newRow("unknown language reads french") << "it"
                                                       << "btn_clear" << Values{} << "✕ Effacer";
        QTest::newRow("empty language reads french") << ""
                                                     << "grp_files" << Values{} << "Fichiers";
        QTest::newRow("two values") << "en"
                                    << "status_anc_loaded" << Values{{"n", 3}, {"file", "anchors.csv"}}
                                    << "3 anchor(s) loaded from anchors.csv.";
        // Values are matched to placeholders by name, so swapping them gives the same sentence as
        // the row above.
        QTest::newRow("values in any order") << "en"
                                             << "status_anc_loaded" << Values{{"file", "anchors.csv"}, {"n", 3}}
                                             << "3 anchor(s) loaded from anchors.csv.";
        // A placeholder without a value stays in the text as written instead of being blanked.
        QTest::newRow("no values leaves placeholder") << "en"
                                                      << "status_done" << Values{} << "✅  Done — {n} engine(s) ranked.";
        QTest::newRow("unnamed value ignored")
            << "en"
            << "status_done" << Values{{"x", 1}, {"n", 4}} << "✅  Done — 4 engine(s) ranked.";
        QTest::newRow("only unnamed values") << "en"
                                             << "status_done" << Values{{"x", 1}} << "✅  Done — {n} engine(s) ranked.";
        QTest::newRow("negative code") << "en"
                                       << "err_elsko_code" << Values{{"code", -1}} << "Elsko returned code -1";
        // The lowest 32-bit value, -2^31, passed as 64 bits; it must come out with its sign and
        // all its digits.
        QTest::newRow("large code") << "en"
                                    << "err_elsko_code" << Values{{"code", qint64(-2147483648LL)}}
                                    << "Elsko returned code -2147483648";
        // Zero is a value like any other and must be written out, not taken for a missing one.
        QTest::newRow("zero elo") << "en"
                                  << "status_anc_added" << Values{{"name", "Zed"}, {"elo", 0}}
                                  << "« Zed » added as Elo anchor 0.";
        // Inserted text is not searched for placeholders again: the "{name}" inside the value
        // survives, although a value of that name was given.
        QTest::newRow("braces in value") << "en"
                                         << "ctx_add_anchor" << Values{{"name", "Eng {name} {n}"}}
                                         << "♟ Add « Eng {name} {n} » as anchor";
        // The "n" at the end of the formula has no braces, so only the leading "{n}" becomes 12.
        QTest::newRow("formula untouched")
            << "en"
            << "lbl_classified" << Values{{"n", 12}}
            << QStringLiteral("12 engines ranked  ·  ± errors computed (σ = 400·√(p·(1−p)/n))");
        QTest::newRow("two-line path") << "en"
                                       << "dlg_elsko_notfound_d" << Values{{"path", "C:/x/Elsko.exe"}}
                                       << "File not found:\nC:/x/Elsko.exe";
        QTest::newRow("french two-line path")
            << "fr"
            << "dlg_elsko_notfound_d" << Values{{"path", "/a b"}} << "Fichier non trouvé :\n/a b";
        // An empty text is still a value: the placeholder disappears and the blank after the colon
        // stays, unlike a missing value, which would leave "{msg}".
        QTest::newRow("empty value") << "de"
                                     << "status_error" << Values{{"msg", ""}} << "Fehler: ";
    }

    void lookup()
    {
        QFETCH(QString, lang);
        QFETCH(QString, key);
        QFETCH(Values, values);
        QFETCH(QString, expected);
        i18n::setCurrentLanguage(lang);
        // The setter keeps a code without a table, such as "it" or "", exactly as given. The
        // fall-back to French happens in the lookup, not here.
        QCOMPARE(i18n::currentLanguage(), lang);
        // tr takes an initializer list; the rows hold at most two values.
        const auto arg = [](const QPair<QString, QVariant> &v, const QByteArray &name) {
            // Texts go in as QString and anything else as a 64-bit integer, so a row's plain 3 and
            // its qint64 take the same path.
            return v.second.typeId() == QMetaType::QString ? i18n::Arg(name.constData(), v.second.toString())
                                                           : i18n::Arg(name.constData(), v.second.toLongLong());
        };
        QString got;
        if (values.isEmpty()) {
            got = i18n::tr(key);
        } else if (values.size() == 1) {
            // The argument is built from a raw pointer into this array, so the array is a named
            // local that outlives the call to tr.
            const QByteArray n0 = values.at(0).first.toLatin1();
            got = i18n::tr(key, {arg(values.at(0), n0)});
        } else {
            // One branch for each number of values, because an initializer list has a length fixed
            // in the source. A row with three values needs a branch of its own; this one passes
            // just the first two.
            const QByteArray n0 = values.at(0).first.toLatin1();
            const QByteArray n1 = values.at(1).first.toLatin1();
            got = i18n::tr(key, {arg(values.at(0), n0), arg(values.at(1), n1)});
        }
        QCOMPARE(got, expected);
    }

    void everyKeyInEveryLanguage()
    {
        // tr reaches each language's own text, so a switch changes what it returns.
        for (const QString &code : i18n::languages()) {
            i18n::setCurrentLanguage(code);
            // Called without values, tr leaves the placeholders alone, so its result can be
            // compared directly with the raw text.
            for (const QString &key : i18n::keys(kFr)) QCOMPARE(i18n::tr(key), i18n::rawText(code, key));
        }
        i18n::setCurrentLanguage("xx");
        for (const QString &key : i18n::keys(kFr)) QCOMPARE(i18n::tr(key), i18n::rawText(kFr, key));
        // rawText and keys do not fall back as tr does: an unknown language gives an empty text
        // and an empty list, and an unknown key a null text. A caller that wants the French text
        // has to use tr.
        QCOMPARE(i18n::rawText("xx", "btn_run"), QString());
        QVERIFY(i18n::rawText(kEn, "no_such_key").isNull());
        QVERIFY(i18n::keys("xx").isEmpty());
    }

    void texts_data()
    {
        // Spot checks of a few texts where a slip would go unseen by the invariants.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en title") << "en"
                                  << "window_title"
                                  << QStringLiteral("Kellmark  —  Corvash  —  Chess Engine Elo Performances");
        QTest::newRow("fr title") << "fr"
                                  << "window_title"
                                  << QStringLiteral("Kellmark  —  Corvash  —  Performances Elo Moteurs d'Échecs");
        QTest::newRow("es placeholder word") << "es"
                                             << "ph_open"
                                             << "Abrir";
        QTest::newRow("nl placeholder word") << "nl"
                                             << "ph_save"
                                             << "Opslaan";
        QTest::newRow("de placeholder word") << "de"
                                             << "ph_open" << QStringLiteral("Öffnen");
        // The two semicolons separate the filters in Qt's file dialogs and must survive
        // translation.
        QTest::newRow("de filter") << "de"
                                   << "filt_exe" << QStringLiteral("Ausführbare Dateien (*.exe);;Alle (*.*)");
        QTest::newRow("es status full") << "es"
                                        << "status_anc_full"
                                        << QStringLiteral("⚠  Todos los slots están usados. Desactive uno primero.");
        // Raw text is compared, so the expected value holds "{n}" itself and not a number.
        QTest::newRow("nl classified")
            << "nl"
            << "lbl_classified"
            << QStringLiteral("{n} programma's gerangschikt  ·  ±-fouten berekend (σ = 400·√(p·(1−p)/n))");
        QTest::newRow("de anchor min") << "de"
                                       << "dlg_anchor_min_d"
                                       << QStringLiteral("Elsko benötigt mindestens 2 aktive Anker, um das Ranking zu "
                                                         "kalibrieren.\nAktivieren Sie mindestens 2 Referenz-Engines.");
        QTest::newRow("en missing") << "en"
                                    << "err_elsko_missing"
                                    << QStringLiteral("Elsko not found: {path}\nCheck the path in « Elsko exe ».");
        QTest::newRow("en no engine item") << "en"
                                           << "no_engine_item" << QStringLiteral("— No engine —");
        QTest::newRow("fr calculating") << "fr"
                                        << "status_calc" << QStringLiteral("Elsko en cours de calcul…");
        QTest::newRow("en head-to-head") << "en"
                                         << "btn_h2h" << QStringLiteral("⚔  Head-to-head");
        QTest::newRow("fr head-to-head") << "fr"
                                         << "btn_h2h" << QStringLiteral("⚔  Confrontations");
        QTest::newRow("en ticked rows without anchor")
            << "en"
            << "dlg_anchor_unset_d" << QStringLiteral("Rows {rows} are ticked but have no engine or no Elo.");
    }

    void texts()
    {
        QFETCH(QString, lang);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // Independent of the current language, since the code is passed in; the test sets none.
        QCOMPARE(i18n::rawText(lang, key), expected);
    }

    void readWhileSwitching()
    {
        // A reader on another thread sees some language's text whole while this thread switches.
        QSet<QString> allowed;
        // The complete results that are possible, built with a plain replace and not with tr, so
        // that the function under test does not supply its own answers. The set is finished before
        // the reader starts and is not changed after that.
        for (const QString &code : i18n::languages())
            allowed << i18n::rawText(code, "err_elsko_code").replace("{code}", "7");
        std::atomic<bool> stop{false};
        std::atomic<int> bad{0};
        // Lets the loop below wait for the reader, which may start late: it goes on past 2000
        // rounds until at least 100 reads have overlapped with the switching.
        std::atomic<int> reads{0};
        std::thread reader([&] {
            while (!stop.load()) {
                // Failures are counted, not checked with QVERIFY, which would merely return from
                // this lambda and end the reader early. "zz" needs no entry in the set because it
                // reads as French.
                if (!allowed.contains(i18n::tr("err_elsko_code", {{"code", 7}}))) ++bad;
                const QString code = i18n::currentLanguage();
                // No empty code is set while this runs, so reading one would mean the value was
                // seen half changed.
                if (code.isEmpty()) ++bad;
                ++reads;
            }
        });
        for (int round = 0; round < 2000 || reads.load() < 100; ++round) {
            i18n::setCurrentLanguage(i18n::languages().at(round % 5));
            // In rounds 0, 7, 14 and so on, a code without a table replaces the one just set, so
            // the fall-back path is exercised during the switching too.
            if (round % 7 == 0) i18n::setCurrentLanguage("zz");
        }
        // Stop first, then join: the reader leaves its loop only when it sees the flag. The join
        // comes before the comparison because a failing QCOMPARE returns at once, and destroying a
        // thread that is still joinable ends the program.
        stop = true;
        reader.join();
        QCOMPARE(bad.load(), 0);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The include after it brings in
// the meta-object code of the Q_OBJECT class, which is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
