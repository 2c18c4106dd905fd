// The language tables of texts, the current-language holder and the lookup with its French fallback.
#include "i18n/catalogue.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <deque>
#include <iterator>
#include <utility>
#include <vector>

namespace i18n {

// The name is what stands between the braces of a text, without them: a name of "file" fills
// {file}. It is compared exactly, capitals included, so it must be spelled as in the tables.
// Latin-1 is enough for it, as the placeholders in the tables are plain ASCII words.
Arg::Arg(const char *n, const QString &t)
    : name(QString::fromLatin1(n))
    , text(t)
{
}
// For a value given as a literal. It is read as UTF-8, as the tables are: an "é" is two bytes
// there, and reading them as Latin-1 would show "Ã©". The name stays Latin-1, as in the
// constructor above.
Arg::Arg(const char *n, const char *t)
    : name(QString::fromLatin1(n))
    , text(QString::fromUtf8(t))
{
}

namespace {

// One key and its text.
using Entry = std::pair<const char *, const char *>;

// LANGS: one table per language, every table with the same keys in the same order. Each is an array
// whose length is part of its type, so that a table without a text for every key fails to compile.
// One key and its text a line, aligned, however long the text.
// clang-format off
const auto &frenchTable()
{
    // This table sets the measure: everyTableComplete() compares the length of each table with
    // this one, and tr() turns to it when another table lacks a key. A new key therefore gets its
    // row here and one in each of the other four tables. The words in braces are placeholders that
    // substitute() fills by name; a translation keeps their spelling, since a name no caller
    // passes stays in the shown text, braces and all.
    static const Entry table[] = {
        {"window_title",          "Kellmark  —  Corvash  —  Performances Elo Moteurs d'Échecs"},
        {"btn_run",               "♟  Calculer les performances Elo"},
        {"tip_run",               "Lance Elsko avec les options sélectionnées"},
        {"btn_load_res",          "📂 Charger résultat existant"},
        {"tip_load_res",          "Afficher un rating.txt sans relancer Elsko"},
        {"btn_clear",             "✕ Effacer"},
        {"grp_files",             "Fichiers"},
        {"lbl_pgn",               "PGN :"},
        {"lbl_elsko",             "Elsko exe :"},
        {"lbl_result",            "Résultat .txt :"},
        {"filt_pgn",              "Fichiers PGN (*.pgn);;Tous (*.*)"},
        {"filt_exe",              "Exécutables (*.exe);;Tous (*.*)"},
        {"filt_txt",              "Texte (*.txt);;Tous (*.*)"},
        {"ph_save",               "Sauvegarder"},
        {"ph_open",               "Ouvrir"},
        {"chk_white",             "Avantage trait blanc  (-W)"},
        {"lbl_no_engine",         "Aucun moteur chargé"},
        {"grp_anchors",           "Ancres Elo  (moteurs de référence)"},
        {"btn_pgn_engines",       "⚙ Charger moteurs du PGN"},
        {"tip_pgn_engines",       "Lit les noms White/Black du PGN et peuple les listes déroulantes"},
        {"btn_load_csv",          "📂 Charger anchors.csv"},
        {"btn_save_csv",          "💾 Sauver anchors.csv"},
        {"btn_clear_anchors",     "🗑 Effacer ancres"},
        {"grp_results",           "Résultats — Classement Elo"},
        {"btn_copy_cmd",          "📋 Copier commande"},
        {"tip_copy_cmd",          "Copie la commande Elsko dans le presse-papier"},
        {"btn_save_results",      "💾 Enregistrer résultats"},
        {"col_engine",            "Moteur"},
        {"col_points",            "Points"},
        {"col_games",             "Parties"},
        {"no_engine_item",        "— Aucun moteur —"},
        {"lbl_elo",               "Elo :"},
        {"grp_console",           "Console Elsko"},
        {"status_ready",          "Prêt.  Sélectionnez PGN + Elsko, configurez les ancres, puis Calculer."},
        {"status_elsko_det",      "Elsko détecté : {name}"},
        {"status_engines",        "{n} moteur(s) chargé(s) depuis le PGN."},
        {"status_available",      "{n} moteur(s) disponible(s)"},
        {"status_calc",           "Elsko en cours de calcul…"},
        {"status_done",           "✅  Calcul terminé — {n} moteur(s) classé(s)."},
        {"status_error",          "Erreur : {msg}"},
        {"status_copied",         "Commande copiée dans le presse-papier."},
        {"status_cleared",        "Effacé."},
        {"status_anc_loaded",     "{n} ancre(s) chargée(s) depuis {file}."},
        {"status_anc_saved",      "{n} ancre(s) sauvegardée(s) → {file}"},
        {"status_res_loaded",     "Résultat chargé : {file}  — {n} moteurs."},
        {"status_anc_added",      "« {name} » ajouté comme ancre Elo {elo}."},
        {"status_anc_full",       "⚠  Toutes les ancres sont utilisées. Désactivez-en une d'abord."},
        {"status_res_saved",      "Résultats sauvegardés → {file}"},
        {"lbl_classified",        "{n} moteurs classés  ·  erreurs ± calculées (σ = 400·√(p·(1−p)/n))"},
        {"console_no_result",     "[Aucun résultat parsé depuis le fichier de sortie]"},
        {"err_elsko_code",        "Elsko a retourné le code {code}"},
        {"err_elsko_missing",     "Elsko introuvable : {path}\nVérifiez le chemin dans « Elsko exe »."},
        {"dlg_pgn_missing",       "PGN manquant"},
        {"dlg_pgn_missing_d",     "Sélectionnez d'abord un fichier PGN."},
        {"dlg_pgn_err",           "Erreur lecture PGN"},
        {"dlg_elsko_missing",     "Elsko manquant"},
        {"dlg_elsko_missing_d",   "Sélectionnez l'exécutable Elsko.exe."},
        {"dlg_elsko_notfound",    "Elsko introuvable"},
        {"dlg_elsko_notfound_d",  "Fichier non trouvé :\n{path}"},
        {"dlg_anchor_err",        "Erreur fichier ancres"},
        {"dlg_anchor_csv_err",    "Erreur anchors.csv"},
        {"dlg_empty",             "Vide"},
        {"dlg_no_anchors",        "Aucune ancre trouvée dans ce fichier."},
        {"dlg_no_anchor_save",    "Aucune ancre"},
        {"dlg_no_anchor_save_d",  "Activez au moins une ancre avant de sauvegarder."},
        {"dlg_save_anchors",      "Sauvegarder anchors.csv"},
        {"dlg_save_err",          "Erreur sauvegarde"},
        {"dlg_load_result",       "Charger un résultat Elsko"},
        {"dlg_read_err",          "Erreur lecture"},
        {"dlg_no_results",        "Aucun résultat à enregistrer."},
        {"dlg_save_results",      "Enregistrer les résultats"},
        {"dlg_elsko_err",         "Erreur Elsko"},
        {"ctx_add_anchor",        "♟ Ajouter « {name} » comme ancre"},
        {"ctx_copy_name",         "📋 Copier le nom"},
        {"dlg_load_csv",          "Charger anchors.csv"},
        {"dlg_anchor_min",        "Ancres insuffisantes"},
        {"dlg_anchor_min_d",      "Elsko exige au minimum 2 ancres actives pour calibrer le classement.\nActivez au moins 2 moteurs de référence."},
        {"btn_h2h",               "⚔  Confrontations"},
        {"tip_h2h",               "Tableau croisé, probabilité de supériorité et intervalles Elo calculés depuis le PGN"},
        {"dlg_h2h_title",         "Confrontations — {file}"},
        {"grp_h2h_cross",         "Tableau croisé"},
        {"grp_h2h_los",           "Probabilité de supériorité"},
        {"grp_h2h_chart",         "Graphique Elo"},
        {"lbl_h2h_counted",       "{n} partie(s) comptée(s)"},
        {"lbl_h2h_left_out",      "{n} partie(s) écartée(s) : inachevées, sans White, Black ou résultat, ou contre soi-même"},
        {"lbl_h2h_chart",         "Elo du classement (point) et intervalle à 95 % d'après les parties du PGN (barre)"},
        {"lbl_h2h_no_ranking",    "Pas encore de classement : calculez ou chargez un résultat pour voir le graphique."},
        {"btn_h2h_csv",           "💾 Enregistrer CSV"},
        {"btn_h2h_image",         "💾 Enregistrer l'image"},
        {"dlg_h2h_save_csv",      "Enregistrer le tableau en CSV"},
        {"dlg_h2h_save_image",    "Enregistrer l'image du graphique"},
        {"dlg_h2h_nothing",       "Rien à enregistrer."},
        {"status_h2h_saved",      "Enregistré → {file}"},
        {"dlg_too_large",         "Fichier trop volumineux"},
        {"dlg_too_large_d",       "{file} fait {size} Mo : au-delà de {limit} Mo, un fichier n'est pas lu."},
        {"status_result_too_large", "Résultat {file} non lu : {size} Mo, au-delà de la limite de {limit} Mo."},
        {"save_old_kept",         "L'ancien fichier a été conservé."},
        {"save_old_cut",          "L'ancien fichier n'a pas pu être rétabli : il est tronqué."},
        {"btn_stop",              "■  Arrêter"},
        {"tip_stop",              "Arrête le calcul en cours et tous les processus lancés par Elsko (Échap)"},
        {"tip_elapsed",           "Temps écoulé depuis le début du calcul"},
        {"console_stopped",       "[Calcul arrêté]"},
        {"status_stopped",        "Calcul arrêté — le classement est inchangé."},
        {"status_no_result",      "Elsko n'a écrit aucun fichier de résultat — le classement est inchangé."},
        {"dlg_anchor_unset",       "Ancres incomplètes"},
        {"dlg_anchor_unset_d",     "Les lignes {rows} sont cochées mais n'ont pas de moteur ou pas d'Elo."},
        {"dlg_anchor_unset_one_d", "La ligne {rows} est cochée mais n'a pas de moteur ou pas d'Elo."},
        {"status_bundled",        "Utilisation du calculateur de référence fourni."},
        {"dlg_pgn_notfound",      "PGN introuvable"},
        {"dlg_pgn_notfound_d",    "Fichier non trouvé : {path}"},
        {"dlg_not_pgn",           "Pas un fichier PGN"},
        {"dlg_not_pgn_d",         "Seuls les fichiers PGN (*.pgn) s'ouvrent ici : {path}"},
        {"console_trimmed",       "[{n} lignes précédentes ne sont plus affichées]"},
        {"console_cut",           "[{n} caractères de cette ligne omis]"},
        {"dlg_h2h_save_err_d",    "Impossible d'enregistrer {path} : {msg}"},
        {"acc_h2h_chart_d",       "{n} moteur(s) classé(s) ; en tête : {name}, Elo {elo}"},
        {"tab_h2h_match",       "Test de match"},
        {"lbl_h2h_match_a",     "Moteur A :"},
        {"lbl_h2h_match_b",     "Moteur B :"},
        {"lbl_h2h_match_model", "Modèle :"},
        {"lbl_h2h_match_bounds", "Bornes Elo0 / Elo1 :"},
        {"lbl_h2h_match_errors", "Risques α / β :"},
        {"col_h2h_match_figure", "Mesure"},
        {"col_h2h_match_games", "Par partie"},
        {"col_h2h_match_pairs", "Par paire de parties"},
        {"row_h2h_games",       "Parties (paires)"},
        {"row_h2h_wdl",         "G / N / P de A"},
        {"row_h2h_points",      "Points et score"},
        {"row_h2h_draws",       "Taux de nulles"},
        {"row_h2h_white",       "A avec les Blancs (G / N / P)"},
        {"row_h2h_black",       "A avec les Noirs (G / N / P)"},
        {"row_h2h_penta",       "Pentanomial (0, ½, 1, 1½, 2) / non appariées"},
        {"row_h2h_elo",         "Elo ± 95 %"},
        {"row_h2h_nelo",        "nElo ± 95 %"},
        {"row_h2h_los",         "LOS (probabilité de supériorité)"},
        {"row_h2h_llr",         "LLR (bornes)"},
        {"row_h2h_verdict",     "Verdict"},
        {"verdict_h2h_h0",      "H0 acceptée"},
        {"verdict_h2h_h1",      "H1 acceptée"},
        {"verdict_h2h_continue", "Continuer"},
        {"status_h2h_decided",  "Test de match {name} : {msg}"},
        {"lbl_h2h_match_reading", "Lecture des parties du match…"},
        {"lbl_h2h_pools",       "{n} groupes sans partie entre eux : les Elo de groupes différents ne se comparent pas"},
        {"tip_h2h_pool",        "Groupe {n}"},
        {"tip_h2h_direct",      "parties directes : {n}"},
        {"lbl_h2h_no_games",    "{n} moteur(s) classé(s) sans partie dans ce PGN"},
        {"lbl_h2h_computing",   "Calcul des intervalles…"},
        {"lbl_h2h_chart_first", "{n} premiers sur {total}"},
        {"lbl_h2h_axis",        "Elo du classement"},
        {"lbl_h2h_legend_elo",  "Elo du classement"},
        {"lbl_h2h_legend_interval", "intervalle à 95 %"},
        {"lbl_h2h_legend_previous", "Elo précédent"},
        {"btn_follow",          "⟳  Suivre"},
        {"tip_follow",          "Recalcule de lui-même chaque fois que le tournoi ajoute des parties au PGN ; Arrêter ou un calcul en échec désactive le suivi"},
        {"status_follow_on",    "Suivi de {file} : le classement est recalculé dès que des parties s'ajoutent."},
        {"status_follow_missing", "PGN {file} introuvable — le suivi continue et reprendra quand le fichier sera de retour."},
        {"tip_h2h_games_pgn",     "Parties dans le PGN : {n}"},
        {"tip_h2h_games_ranking", "Parties dans le classement : {n}"},
        {"status_engines_changing", "{n} moteur(s) chargé(s) depuis le PGN — le fichier changeait pendant sa lecture."},
        {"status_h2h_changing",   "Le PGN changeait pendant sa lecture : les tableaux peuvent ne correspondre à aucune de ses versions."},
        {"status_long_lines",     "{n} ligne(s) de plus de 1 Mo ignorée(s)."},
        {"tip_key",               "{tip} ({key})"},
        {"dlg_pgn_folder_d",      "{path} est un dossier, pas un fichier PGN."},
        {"dlg_pgn_fifo_d",        "{path} est un tube nommé (FIFO), pas un fichier PGN."},
        {"dlg_pgn_special_d",     "{path} est un périphérique ou un socket, pas un fichier PGN."},
        {"status_follow_off",     "Suivi désactivé : {msg}"},
        {"status_follow_refused", "Suivi désactivé : le calcul a été refusé."},
        {"err_result_stopped", "Elsko a été arrêté ; son fichier de résultat est incomplet : {path}"},
        {"err_result_fsize", "Elsko a dépassé la limite de taille de fichier ; son fichier de résultat est incomplet : {path}"},
        {"err_result_changed", "Le fichier de résultat a changé après la fin d'Elsko ; il n'est pas lu comme le résultat de ce calcul : {path}"},
        {"status_none_ranked", "Elsko n'a classé aucun moteur — le classement est inchangé."},
        {"dlg_out_clash", "Chemin de résultat refusé"},
        {"dlg_out_clash_pgn_d", "Elsko écrirait dans {path}, qui est le fichier PGN {other}. Choisissez un autre chemin de résultat."},
        {"dlg_out_clash_elsko_d", "Elsko écrirait dans {path}, qui est l'exécutable Elsko {other}. Choisissez un autre chemin de résultat."},
        {"dlg_out_clash_anchors_d", "Elsko écrirait dans {path}, qui est le fichier temporaire des ancres {other}. Choisissez un autre chemin de résultat."},
        {"status_anc_ignored", "⚠ {n} moteur(s) classé(s), mais ces ancres n'ont pas pris effet : {names}."},
        {"dlg_anc_ignored", "Ancres ignorées"},
        {"dlg_anc_ignored_all_d", "Aucune ancre cochée n'a pris effet ({names}) : le classement est à l'échelle propre d'Elsko, pas à l'Elo des ancres."},
        {"dlg_anc_ignored_some_d", "Ces ancres cochées n'ont pas pris effet : {names}. Le classement n'est ancré que sur les autres."},
        {"tip_anchor_ignored", "Cette ancre n'a pas pris effet au dernier calcul : son moteur n'est pas ancré dans le classement."},
        {"status_settings_unsaved", "⚠ Les réglages ne peuvent pas être enregistrés dans {path} : les chemins ne seront pas retenus."},
        {"status_settings_too_large", "⚠ Le fichier de réglages dépassait {limit} Mo : il a été mis de côté sans être lu, sous {aside}."},
        {"btn_pgn_engines_stop", "✕ Arrêter la lecture"},
        {"status_engines_reading", "Lecture des moteurs de {file}… {pct} %"},
        {"status_engines_stopped", "Lecture des moteurs du PGN arrêtée : la liste est inchangée."},
        {"status_settings_too_large_kept", "⚠ Le fichier de réglages {path} dépasse {limit} Mo : il n'a pas été lu, et les chemins ne seront pas enregistrés."},
        {"lbl_h2h_anchor", "ancre"},
        {"tip_h2h_anchor", "Elo fixé à {elo} par les ancres du classement : non mesuré, sans intervalle"},
        {"lbl_h2h_relative_anchors", "Intervalles relatifs aux ancres"},
        {"lbl_h2h_relative_mixed", "Intervalles relatifs aux ancres dans {n} groupes sur {total}, à la moyenne du groupe dans les autres"},
        {"lbl_h2h_relative_mean", "Intervalles relatifs à la moyenne de chaque groupe"},
    };
    // Returned as a reference to the array, so that the number of rows stays part of the type and
    // textsOf() can work it out. Returned by value it would decay to a pointer, and the length
    // computed from it would be the size of a pointer over the size of an Entry, which is 8/16 = 0
    // on a 64-bit platform.
    return table;
}
// The return type is deduced from the array, so adding a row changes the function's type and with
// it the length that textsOf() sees; no count is kept by hand. It also means that this function
// must be defined above the place that names it as a template argument, for until its body has
// been read its type is not known.
const auto &englishTable()
{
    // Counted texts have one form for every number: "{n} engine(s) ranked." serves 1 and 20 alike,
    // since substitute() knows no plural rules. Where the wording has to differ there are two
    // keys, as with "dlg_anchor_unset_d" for several rows and "dlg_anchor_unset_one_d" for one.
    // Both use the placeholder {rows}, so choosing between them changes the key and not the
    // values.
    static const Entry table[] = {
        {"window_title",          "Kellmark  —  Corvash  —  Chess Engine Elo Performances"},
        {"btn_run",               "♟  Calculate Elo performances"},
        {"tip_run",               "Run Elsko with the selected options"},
        {"btn_load_res",          "📂 Load existing result"},
        {"tip_load_res",          "Display a rating.txt without re-running Elsko"},
        {"btn_clear",             "✕ Clear"},
        {"grp_files",             "Files"},
        {"lbl_pgn",               "PGN :"},
        {"lbl_elsko",             "Elsko exe :"},
        {"lbl_result",            "Result .txt :"},
        {"filt_pgn",              "PGN files (*.pgn);;All (*.*)"},
        {"filt_exe",              "Executables (*.exe);;All (*.*)"},
        {"filt_txt",              "Text (*.txt);;All (*.*)"},
        {"ph_save",               "Save"},
        {"ph_open",               "Open"},
        {"chk_white",             "White advantage  (-W)"},
        {"lbl_no_engine",         "No engine loaded"},
        {"grp_anchors",           "Elo Anchors  (reference engines)"},
        {"btn_pgn_engines",       "⚙ Load engines from PGN"},
        {"tip_pgn_engines",       "Read White/Black names from PGN and populate the drop-down lists"},
        {"btn_load_csv",          "📂 Load anchors.csv"},
        {"btn_save_csv",          "💾 Save anchors.csv"},
        {"btn_clear_anchors",     "🗑 Clear anchors"},
        {"grp_results",           "Results — Elo Rankings"},
        {"btn_copy_cmd",          "📋 Copy command"},
        {"tip_copy_cmd",          "Copy the Elsko command to clipboard"},
        {"btn_save_results",      "💾 Save results"},
        {"col_engine",            "Engine"},
        {"col_points",            "Points"},
        {"col_games",             "Games"},
        {"no_engine_item",        "— No engine —"},
        {"lbl_elo",               "Elo :"},
        {"grp_console",           "Elsko Console"},
        {"status_ready",          "Ready.  Select PGN + Elsko, configure anchors, then Calculate."},
        {"status_elsko_det",      "Elsko detected: {name}"},
        {"status_engines",        "{n} engine(s) loaded from PGN."},
        {"status_available",      "{n} engine(s) available"},
        {"status_calc",           "Elsko calculating…"},
        {"status_done",           "✅  Done — {n} engine(s) ranked."},
        {"status_error",          "Error: {msg}"},
        {"status_copied",         "Command copied to clipboard."},
        {"status_cleared",        "Cleared."},
        {"status_anc_loaded",     "{n} anchor(s) loaded from {file}."},
        {"status_anc_saved",      "{n} anchor(s) saved → {file}"},
        {"status_res_loaded",     "Result loaded: {file}  — {n} engines."},
        {"status_anc_added",      "« {name} » added as Elo anchor {elo}."},
        {"status_anc_full",       "⚠  All anchor slots are used. Disable one first."},
        {"status_res_saved",      "Results saved → {file}"},
        {"lbl_classified",        "{n} engines ranked  ·  ± errors computed (σ = 400·√(p·(1−p)/n))"},
        {"console_no_result",     "[No results parsed from output file]"},
        {"err_elsko_code",        "Elsko returned code {code}"},
        {"err_elsko_missing",     "Elsko not found: {path}\nCheck the path in « Elsko exe »."},
        {"dlg_pgn_missing",       "PGN missing"},
        {"dlg_pgn_missing_d",     "Please select a PGN file first."},
        {"dlg_pgn_err",           "PGN read error"},
        {"dlg_elsko_missing",     "Elsko missing"},
        {"dlg_elsko_missing_d",   "Select the Elsko.exe executable."},
        {"dlg_elsko_notfound",    "Elsko not found"},
        {"dlg_elsko_notfound_d",  "File not found:\n{path}"},
        {"dlg_anchor_err",        "Anchor file error"},
        {"dlg_anchor_csv_err",    "anchors.csv error"},
        {"dlg_empty",             "Empty"},
        {"dlg_no_anchors",        "No anchors found in this file."},
        {"dlg_no_anchor_save",    "No anchor"},
        {"dlg_no_anchor_save_d",  "Enable at least one anchor before saving."},
        {"dlg_save_anchors",      "Save anchors.csv"},
        {"dlg_save_err",          "Save error"},
        {"dlg_load_result",       "Load an Elsko result"},
        {"dlg_read_err",          "Read error"},
        {"dlg_no_results",        "No results to save."},
        {"dlg_save_results",      "Save results"},
        {"dlg_elsko_err",         "Elsko error"},
        {"ctx_add_anchor",        "♟ Add « {name} » as anchor"},
        {"ctx_copy_name",         "📋 Copy name"},
        {"dlg_load_csv",          "Load anchors.csv"},
        {"dlg_anchor_min",        "Insufficient anchors"},
        {"dlg_anchor_min_d",      "Elsko requires at least 2 active anchors to calibrate the rankings.\nEnable at least 2 reference engines."},
        {"btn_h2h",               "⚔  Head-to-head"},
        {"tip_h2h",               "Crosstable, likelihood of superiority and Elo intervals computed from the PGN"},
        {"dlg_h2h_title",         "Head-to-head — {file}"},
        {"grp_h2h_cross",         "Crosstable"},
        {"grp_h2h_los",           "Likelihood of superiority"},
        {"grp_h2h_chart",         "Elo chart"},
        {"lbl_h2h_counted",       "{n} game(s) counted"},
        {"lbl_h2h_left_out",      "{n} game(s) left out: unfinished, without White, Black or result, or self-play"},
        {"lbl_h2h_chart",         "Elo of the ranking (point) and 95 % interval from the PGN games (bar)"},
        {"lbl_h2h_no_ranking",    "No ranking yet: calculate or load a result to see the chart."},
        {"btn_h2h_csv",           "💾 Save CSV"},
        {"btn_h2h_image",         "💾 Save image"},
        {"dlg_h2h_save_csv",      "Save the table as CSV"},
        {"dlg_h2h_save_image",    "Save the chart image"},
        {"dlg_h2h_nothing",       "Nothing to save."},
        {"status_h2h_saved",      "Saved → {file}"},
        {"dlg_too_large",         "File too large"},
        {"dlg_too_large_d",       "{file} is {size} MB: a file above {limit} MB is not read."},
        {"status_result_too_large", "Result {file} not read: {size} MB, above the limit of {limit} MB."},
        {"save_old_kept",         "The earlier file was kept."},
        {"save_old_cut",          "The earlier file could not be put back: it is cut short."},
        {"btn_stop",              "■  Stop"},
        {"tip_stop",              "Stop the running calculation and every process Elsko started (Esc)"},
        {"tip_elapsed",           "Time since the calculation started"},
        {"console_stopped",       "[Calculation stopped]"},
        {"status_stopped",        "Calculation stopped — the ranking is unchanged."},
        {"status_no_result",      "Elsko wrote no result file — the ranking is unchanged."},
        {"dlg_anchor_unset",       "Incomplete anchors"},
        {"dlg_anchor_unset_d",     "Rows {rows} are ticked but have no engine or no Elo."},
        {"dlg_anchor_unset_one_d", "Row {rows} is ticked but has no engine or no Elo."},
        {"status_bundled",        "Using the bundled reference calculator."},
        {"dlg_pgn_notfound",      "PGN not found"},
        {"dlg_pgn_notfound_d",    "File not found: {path}"},
        {"dlg_not_pgn",           "Not a PGN file"},
        {"dlg_not_pgn_d",         "Only PGN files (*.pgn) can be opened here: {path}"},
        {"console_trimmed",       "[{n} earlier lines are no longer shown]"},
        {"console_cut",           "[{n} characters of this line left out]"},
        {"dlg_h2h_save_err_d",    "Could not save {path}: {msg}"},
        {"acc_h2h_chart_d",       "{n} engine(s) ranked; top: {name}, Elo {elo}"},
        {"tab_h2h_match",       "Match test"},
        {"lbl_h2h_match_a",     "Engine A:"},
        {"lbl_h2h_match_b",     "Engine B:"},
        {"lbl_h2h_match_model", "Model:"},
        {"lbl_h2h_match_bounds", "Bounds Elo0 / Elo1:"},
        {"lbl_h2h_match_errors", "Error rates α / β:"},
        {"col_h2h_match_figure", "Figure"},
        {"col_h2h_match_games", "By game"},
        {"col_h2h_match_pairs", "By game pair"},
        {"row_h2h_games",       "Games (pairs)"},
        {"row_h2h_wdl",         "W / D / L for A"},
        {"row_h2h_points",      "Points and score"},
        {"row_h2h_draws",       "Draw ratio"},
        {"row_h2h_white",       "A with White (W / D / L)"},
        {"row_h2h_black",       "A with Black (W / D / L)"},
        {"row_h2h_penta",       "Pentanomial (0, ½, 1, 1½, 2) / unpaired"},
        {"row_h2h_elo",         "Elo ± 95 %"},
        {"row_h2h_nelo",        "nElo ± 95 %"},
        {"row_h2h_los",         "LOS (likelihood of superiority)"},
        {"row_h2h_llr",         "LLR (bounds)"},
        {"row_h2h_verdict",     "Verdict"},
        {"verdict_h2h_h0",      "H0 accepted"},
        {"verdict_h2h_h1",      "H1 accepted"},
        {"verdict_h2h_continue", "Continue"},
        {"status_h2h_decided",  "Match test {name}: {msg}"},
        {"lbl_h2h_match_reading", "Reading the match games…"},
        {"lbl_h2h_pools",       "{n} pools without games between them: ratings of different pools cannot be compared"},
        {"tip_h2h_pool",        "Pool {n}"},
        {"tip_h2h_direct",      "direct games: {n}"},
        {"lbl_h2h_no_games",    "{n} ranked engine(s) without a game in this PGN"},
        {"lbl_h2h_computing",   "Computing the intervals…"},
        {"lbl_h2h_chart_first", "first {n} of {total}"},
        {"lbl_h2h_axis",        "Elo (ranking)"},
        {"lbl_h2h_legend_elo",  "ranking Elo"},
        {"lbl_h2h_legend_interval", "95 % interval"},
        {"lbl_h2h_legend_previous", "previous Elo"},
        {"btn_follow",          "⟳  Follow"},
        {"tip_follow",          "Rate the PGN again by itself each time the tournament adds games to it; Stop or a failed run turns it off"},
        {"status_follow_on",    "Following {file}: the ranking is renewed as games are added."},
        {"status_follow_missing", "PGN {file} is missing — following goes on and resumes when the file is back."},
        {"tip_h2h_games_pgn",     "Games in the PGN: {n}"},
        {"tip_h2h_games_ranking", "Games in the ranking: {n}"},
        {"status_engines_changing", "{n} engine(s) loaded from PGN — the file was changing while it was read."},
        {"status_h2h_changing",   "The PGN was changing while it was read: the tables may match no single version of it."},
        {"status_long_lines",     "{n} line(s) longer than 1 MB skipped."},
        {"tip_key",               "{tip} ({key})"},
        {"dlg_pgn_folder_d",      "{path} is a folder, not a PGN file."},
        {"dlg_pgn_fifo_d",        "{path} is a named pipe (FIFO), not a PGN file."},
        {"dlg_pgn_special_d",     "{path} is a device or a socket, not a PGN file."},
        {"status_follow_off",     "Follow turned off: {msg}"},
        {"status_follow_refused", "Follow turned off: the run was refused."},
        {"err_result_stopped", "Elsko was stopped; its result file is incomplete: {path}"},
        {"err_result_fsize", "Elsko exceeded the file-size limit; its result file is incomplete: {path}"},
        {"err_result_changed", "The result file changed after Elsko had ended; it is not read as this run's result: {path}"},
        {"status_none_ranked", "Elsko ranked no engine — the ranking is unchanged."},
        {"dlg_out_clash", "Result path refused"},
        {"dlg_out_clash_pgn_d", "Elsko would write to {path}, which is the PGN file {other}. Choose another result path."},
        {"dlg_out_clash_elsko_d", "Elsko would write to {path}, which is the Elsko executable {other}. Choose another result path."},
        {"dlg_out_clash_anchors_d", "Elsko would write to {path}, which is the anchors temporary file {other}. Choose another result path."},
        {"status_anc_ignored", "⚠ {n} engine(s) ranked, but these anchors took no effect: {names}."},
        {"dlg_anc_ignored", "Anchors ignored"},
        {"dlg_anc_ignored_all_d", "No ticked anchor took effect ({names}): the ranking is on Elsko's own scale, not on the anchors' Elo."},
        {"dlg_anc_ignored_some_d", "These ticked anchors took no effect: {names}. The ranking is anchored on the others alone."},
        {"tip_anchor_ignored", "This anchor took no effect in the last run: its engine is not anchored in the ranking."},
        {"status_settings_unsaved", "⚠ The settings cannot be saved to {path}: the paths will not be remembered."},
        {"status_settings_too_large", "⚠ The settings file was larger than {limit} MB: it was set aside unread, as {aside}."},
        {"btn_pgn_engines_stop", "✕ Stop reading"},
        {"status_engines_reading", "Reading the engines of {file}… {pct} %"},
        {"status_engines_stopped", "Reading the engines of the PGN stopped: the list is unchanged."},
        {"status_settings_too_large_kept", "⚠ The settings file {path} is larger than {limit} MB: it was not read, and the paths will not be saved."},
        {"lbl_h2h_anchor", "anchor"},
        {"tip_h2h_anchor", "Elo fixed at {elo} by the ranking's anchors: not measured, no interval"},
        {"lbl_h2h_relative_anchors", "Intervals relative to the anchors"},
        {"lbl_h2h_relative_mixed", "Intervals relative to the anchors in {n} of {total} pools, to the pool's mean in the others"},
        {"lbl_h2h_relative_mean", "Intervals relative to each pool's mean"},
    };
    // The array has static storage, so the reference, and the pointer to its first entry that
    // textsOf() makes of it, hold until the program ends.
    return table;
}
const auto &spanishTable()
{
    // A text that reads the same in each language still has its row in each table, as "tip_key"
    // and "row_h2h_elo" do; leaving it out would make the table shorter than the French one and
    // stop the build. The "1 MB" of "status_long_lines" is plain text and not a placeholder, so
    // another limit there means editing that row in the five tables.
    static const Entry table[] = {
        {"window_title",          "Kellmark  —  Corvash  —  Rendimientos Elo de Motores de Ajedrez"},
        {"btn_run",               "♟  Calcular rendimientos Elo"},
        {"tip_run",               "Ejecuta Elsko con las opciones seleccionadas"},
        {"btn_load_res",          "📂 Cargar resultado existente"},
        {"tip_load_res",          "Mostrar un rating.txt sin volver a ejecutar Elsko"},
        {"btn_clear",             "✕ Borrar"},
        {"grp_files",             "Archivos"},
        {"lbl_pgn",               "PGN :"},
        {"lbl_elsko",             "Elsko exe :"},
        {"lbl_result",            "Resultado .txt :"},
        {"filt_pgn",              "Archivos PGN (*.pgn);;Todos (*.*)"},
        {"filt_exe",              "Ejecutables (*.exe);;Todos (*.*)"},
        {"filt_txt",              "Texto (*.txt);;Todos (*.*)"},
        {"ph_save",               "Guardar"},
        {"ph_open",               "Abrir"},
        {"chk_white",             "Ventaja blancas  (-W)"},
        {"lbl_no_engine",         "Ningún motor cargado"},
        {"grp_anchors",           "Anclas Elo  (motores de referencia)"},
        {"btn_pgn_engines",       "⚙ Cargar motores del PGN"},
        {"tip_pgn_engines",       "Lee los nombres White/Black del PGN y rellena las listas desplegables"},
        {"btn_load_csv",          "📂 Cargar anchors.csv"},
        {"btn_save_csv",          "💾 Guardar anchors.csv"},
        {"btn_clear_anchors",     "🗑 Borrar anclas"},
        {"grp_results",           "Resultados — Clasificación Elo"},
        {"btn_copy_cmd",          "📋 Copiar comando"},
        {"tip_copy_cmd",          "Copia el comando Elsko al portapapeles"},
        {"btn_save_results",      "💾 Guardar resultados"},
        {"col_engine",            "Motor"},
        {"col_points",            "Puntos"},
        {"col_games",             "Partidas"},
        {"no_engine_item",        "— Ningún motor —"},
        {"lbl_elo",               "Elo :"},
        {"grp_console",           "Consola Elsko"},
        {"status_ready",          "Listo.  Seleccione PGN + Elsko, configure las anclas y luego Calcular."},
        {"status_elsko_det",      "Elsko detectado: {name}"},
        {"status_engines",        "{n} motor(es) cargado(s) desde el PGN."},
        {"status_available",      "{n} motor(es) disponible(s)"},
        {"status_calc",           "Elsko calculando…"},
        {"status_done",           "✅  Terminado — {n} motor(es) clasificado(s)."},
        {"status_error",          "Error: {msg}"},
        {"status_copied",         "Comando copiado al portapapeles."},
        {"status_cleared",        "Borrado."},
        {"status_anc_loaded",     "{n} ancla(s) cargada(s) desde {file}."},
        {"status_anc_saved",      "{n} ancla(s) guardada(s) → {file}"},
        {"status_res_loaded",     "Resultado cargado: {file}  — {n} motores."},
        {"status_anc_added",      "« {name} » añadido como ancla Elo {elo}."},
        {"status_anc_full",       "⚠  Todos los slots están usados. Desactive uno primero."},
        {"status_res_saved",      "Resultados guardados → {file}"},
        {"lbl_classified",        "{n} motores clasificados  ·  errores ± calculados (σ = 400·√(p·(1−p)/n))"},
        {"console_no_result",     "[Ningún resultado leído del archivo de salida]"},
        {"err_elsko_code",        "Elsko devolvió el código {code}"},
        {"err_elsko_missing",     "Elsko no encontrado: {path}\nCompruebe la ruta en « Elsko exe »."},
        {"dlg_pgn_missing",       "Falta el PGN"},
        {"dlg_pgn_missing_d",     "Seleccione primero un archivo PGN."},
        {"dlg_pgn_err",           "Error de lectura del PGN"},
        {"dlg_elsko_missing",     "Falta Elsko"},
        {"dlg_elsko_missing_d",   "Seleccione el ejecutable Elsko.exe."},
        {"dlg_elsko_notfound",    "Elsko no encontrado"},
        {"dlg_elsko_notfound_d",  "Archivo no encontrado:\n{path}"},
        {"dlg_anchor_err",        "Error del archivo de anclas"},
        {"dlg_anchor_csv_err",    "Error de anchors.csv"},
        {"dlg_empty",             "Vacío"},
        {"dlg_no_anchors",        "No se encontró ninguna ancla en este archivo."},
        {"dlg_no_anchor_save",    "Ninguna ancla"},
        {"dlg_no_anchor_save_d",  "Active al menos un ancla antes de guardar."},
        {"dlg_save_anchors",      "Guardar anchors.csv"},
        {"dlg_save_err",          "Error al guardar"},
        {"dlg_load_result",       "Cargar un resultado de Elsko"},
        {"dlg_read_err",          "Error de lectura"},
        {"dlg_no_results",        "No hay resultados que guardar."},
        {"dlg_save_results",      "Guardar los resultados"},
        {"dlg_elsko_err",         "Error de Elsko"},
        {"ctx_add_anchor",        "♟ Añadir « {name} » como ancla"},
        {"ctx_copy_name",         "📋 Copiar el nombre"},
        {"dlg_load_csv",          "Cargar anchors.csv"},
        {"dlg_anchor_min",        "Anclas insuficientes"},
        {"dlg_anchor_min_d",      "Elsko requiere al menos 2 anclas activas para calibrar el clasificación.\nActive al menos 2 motores de referencia."},
        {"btn_h2h",               "⚔  Cara a cara"},
        {"tip_h2h",               "Tabla cruzada, probabilidad de superioridad e intervalos Elo calculados a partir del PGN"},
        {"dlg_h2h_title",         "Cara a cara — {file}"},
        {"grp_h2h_cross",         "Tabla cruzada"},
        {"grp_h2h_los",           "Probabilidad de superioridad"},
        {"grp_h2h_chart",         "Gráfico Elo"},
        {"lbl_h2h_counted",       "{n} partida(s) contada(s)"},
        {"lbl_h2h_left_out",      "{n} partida(s) descartada(s): sin terminar, sin White, Black o resultado, o contra sí mismo"},
        {"lbl_h2h_chart",         "Elo de la clasificación (punto) e intervalo al 95 % según las partidas del PGN (barra)"},
        {"lbl_h2h_no_ranking",    "Aún no hay clasificación: calcule o cargue un resultado para ver el gráfico."},
        {"btn_h2h_csv",           "💾 Guardar CSV"},
        {"btn_h2h_image",         "💾 Guardar imagen"},
        {"dlg_h2h_save_csv",      "Guardar la tabla como CSV"},
        {"dlg_h2h_save_image",    "Guardar la imagen del gráfico"},
        {"dlg_h2h_nothing",       "Nada que guardar."},
        {"status_h2h_saved",      "Guardado → {file}"},
        {"dlg_too_large",         "Archivo demasiado grande"},
        {"dlg_too_large_d",       "{file} ocupa {size} MB: un archivo de más de {limit} MB no se lee."},
        {"status_result_too_large", "Resultado {file} no leído: {size} MB, por encima del límite de {limit} MB."},
        {"save_old_kept",         "Se ha conservado el archivo anterior."},
        {"save_old_cut",          "No se pudo restaurar el archivo anterior: ha quedado truncado."},
        {"btn_stop",              "■  Detener"},
        {"tip_stop",              "Detiene el cálculo en curso y todos los procesos iniciados por Elsko (Esc)"},
        {"tip_elapsed",           "Tiempo transcurrido desde el inicio del cálculo"},
        {"console_stopped",       "[Cálculo detenido]"},
        {"status_stopped",        "Cálculo detenido — la clasificación no ha cambiado."},
        {"status_no_result",      "Elsko no escribió ningún archivo de resultado — la clasificación no ha cambiado."},
        {"dlg_anchor_unset",       "Anclas incompletas"},
        {"dlg_anchor_unset_d",     "Las filas {rows} están marcadas pero no tienen motor o no tienen Elo."},
        {"dlg_anchor_unset_one_d", "La fila {rows} está marcada pero no tiene motor o no tiene Elo."},
        {"status_bundled",        "Se usa la calculadora de referencia incluida."},
        {"dlg_pgn_notfound",      "PGN no encontrado"},
        {"dlg_pgn_notfound_d",    "Archivo no encontrado: {path}"},
        {"dlg_not_pgn",           "No es un archivo PGN"},
        {"dlg_not_pgn_d",         "Aquí solo se abren archivos PGN (*.pgn): {path}"},
        {"console_trimmed",       "[{n} líneas anteriores ya no se muestran]"},
        {"console_cut",           "[{n} caracteres de esta línea omitidos]"},
        {"dlg_h2h_save_err_d",    "No se pudo guardar {path}: {msg}"},
        {"acc_h2h_chart_d",       "{n} motor(es) clasificado(s); en cabeza: {name}, Elo {elo}"},
        {"tab_h2h_match",       "Prueba de match"},
        {"lbl_h2h_match_a",     "Motor A:"},
        {"lbl_h2h_match_b",     "Motor B:"},
        {"lbl_h2h_match_model", "Modelo:"},
        {"lbl_h2h_match_bounds", "Límites Elo0 / Elo1:"},
        {"lbl_h2h_match_errors", "Errores α / β:"},
        {"col_h2h_match_figure", "Medida"},
        {"col_h2h_match_games", "Por partida"},
        {"col_h2h_match_pairs", "Por pareja de partidas"},
        {"row_h2h_games",       "Partidas (parejas)"},
        {"row_h2h_wdl",         "G / E / P de A"},
        {"row_h2h_points",      "Puntos y porcentaje"},
        {"row_h2h_draws",       "Proporción de tablas"},
        {"row_h2h_white",       "A con blancas (G / E / P)"},
        {"row_h2h_black",       "A con negras (G / E / P)"},
        {"row_h2h_penta",       "Pentanomial (0, ½, 1, 1½, 2) / sin pareja"},
        {"row_h2h_elo",         "Elo ± 95 %"},
        {"row_h2h_nelo",        "nElo ± 95 %"},
        {"row_h2h_los",         "LOS (probabilidad de superioridad)"},
        {"row_h2h_llr",         "LLR (límites)"},
        {"row_h2h_verdict",     "Veredicto"},
        {"verdict_h2h_h0",      "H0 aceptada"},
        {"verdict_h2h_h1",      "H1 aceptada"},
        {"verdict_h2h_continue", "Continuar"},
        {"status_h2h_decided",  "Prueba de match {name}: {msg}"},
        {"lbl_h2h_match_reading", "Leyendo las partidas del match…"},
        {"lbl_h2h_pools",       "{n} grupos sin partidas entre sí: los Elo de grupos distintos no son comparables"},
        {"tip_h2h_pool",        "Grupo {n}"},
        {"tip_h2h_direct",      "partidas directas: {n}"},
        {"lbl_h2h_no_games",    "{n} motor(es) clasificado(s) sin partida en este PGN"},
        {"lbl_h2h_computing",   "Calculando los intervalos…"},
        {"lbl_h2h_chart_first", "primeros {n} de {total}"},
        {"lbl_h2h_axis",        "Elo (clasificación)"},
        {"lbl_h2h_legend_elo",  "Elo de la clasificación"},
        {"lbl_h2h_legend_interval", "intervalo al 95 %"},
        {"lbl_h2h_legend_previous", "Elo anterior"},
        {"btn_follow",          "⟳  Seguir"},
        {"tip_follow",          "Vuelve a calcular por sí solo cada vez que el torneo añade partidas al PGN; Detener o un cálculo fallido lo desactiva"},
        {"status_follow_on",    "Siguiendo {file}: la clasificación se renueva a medida que se añaden partidas."},
        {"status_follow_missing", "PGN {file} no encontrado — el seguimiento continúa y se reanudará cuando el archivo vuelva."},
        {"tip_h2h_games_pgn",     "Partidas en el PGN: {n}"},
        {"tip_h2h_games_ranking", "Partidas en la clasificación: {n}"},
        {"status_engines_changing", "{n} motor(es) cargado(s) desde el PGN — el archivo cambiaba mientras se leía."},
        {"status_h2h_changing",   "El PGN cambiaba mientras se leía: las tablas pueden no corresponder a ninguna de sus versiones."},
        {"status_long_lines",     "{n} línea(s) de más de 1 MB omitida(s)."},
        {"tip_key",               "{tip} ({key})"},
        {"dlg_pgn_folder_d",      "{path} es una carpeta, no un archivo PGN."},
        {"dlg_pgn_fifo_d",        "{path} es una tubería con nombre (FIFO), no un archivo PGN."},
        {"dlg_pgn_special_d",     "{path} es un dispositivo o un socket, no un archivo PGN."},
        {"status_follow_off",     "Seguimiento desactivado: {msg}"},
        {"status_follow_refused", "Seguimiento desactivado: el cálculo fue rechazado."},
        {"err_result_stopped", "Elsko se detuvo; su archivo de resultado está incompleto: {path}"},
        {"err_result_fsize", "Elsko superó el límite de tamaño de archivo; su archivo de resultado está incompleto: {path}"},
        {"err_result_changed", "El archivo de resultado cambió después de que terminara Elsko; no se lee como el resultado de este cálculo: {path}"},
        {"status_none_ranked", "Elsko no clasificó ningún motor — la clasificación no ha cambiado."},
        {"dlg_out_clash", "Ruta de resultado rechazada"},
        {"dlg_out_clash_pgn_d", "Elsko escribiría en {path}, que es el archivo PGN {other}. Elija otra ruta de resultado."},
        {"dlg_out_clash_elsko_d", "Elsko escribiría en {path}, que es el ejecutable de Elsko {other}. Elija otra ruta de resultado."},
        {"dlg_out_clash_anchors_d", "Elsko escribiría en {path}, que es el archivo temporal de anclas {other}. Elija otra ruta de resultado."},
        {"status_anc_ignored", "⚠ {n} motor(es) clasificado(s), pero estas anclas no tuvieron efecto: {names}."},
        {"dlg_anc_ignored", "Anclas ignoradas"},
        {"dlg_anc_ignored_all_d", "Ninguna ancla marcada tuvo efecto ({names}): la clasificación está en la escala propia de Elsko, no en el Elo de las anclas."},
        {"dlg_anc_ignored_some_d", "Estas anclas marcadas no tuvieron efecto: {names}. La clasificación solo está anclada en las demás."},
        {"tip_anchor_ignored", "Esta ancla no tuvo efecto en el último cálculo: su motor no está anclado en la clasificación."},
        {"status_settings_unsaved", "⚠ La configuración no se puede guardar en {path}: las rutas no se recordarán."},
        {"status_settings_too_large", "⚠ El archivo de configuración superaba {limit} MB: se apartó sin leerlo, como {aside}."},
        {"btn_pgn_engines_stop", "✕ Detener la lectura"},
        {"status_engines_reading", "Leyendo los motores de {file}… {pct} %"},
        {"status_engines_stopped", "Lectura de los motores del PGN detenida: la lista no ha cambiado."},
        {"status_settings_too_large_kept", "⚠ El archivo de configuración {path} supera {limit} MB: no se leyó y las rutas no se guardarán."},
        {"lbl_h2h_anchor", "ancla"},
        {"tip_h2h_anchor", "Elo fijado en {elo} por las anclas de la clasificación: no medido, sin intervalo"},
        {"lbl_h2h_relative_anchors", "Intervalos relativos a las anclas"},
        {"lbl_h2h_relative_mixed", "Intervalos relativos a las anclas en {n} de {total} grupos, a la media del grupo en los demás"},
        {"lbl_h2h_relative_mean", "Intervalos relativos a la media de cada grupo"},
    };
    // The bare name of the array is returned and not a pointer to its first row, for the same
    // reason as in the French table: the length must survive.
    return table;
}
// Placeholders are found by name and not by position, so a translation may set them wherever its
// grammar wants. English has "Add « {name} » as anchor" where Dutch puts the name first, "« {name}
// » als anker toevoegen", and the caller passes the same value for both.
const auto &dutchTable()
{
    // A percent sign needs no doubling here: the marks that substitute() looks for are braces, so
    // the "95 %-interval" of the chart texts comes out as written. A brace, on the other hand, is
    // best kept for placeholders, because a pair of them around a name that is passed will be
    // replaced.
    static const Entry table[] = {
        {"window_title",          "Kellmark  —  Corvash  —  Elo-prestaties van Schaakprogramma's"},
        {"btn_run",               "♟  Elo-prestaties berekenen"},
        {"tip_run",               "Elsko uitvoeren met de gekozen opties"},
        {"btn_load_res",          "📂 Bestaand resultaat laden"},
        {"tip_load_res",          "Een rating.txt tonen zonder Elsko opnieuw uit te voeren"},
        {"btn_clear",             "✕ Wissen"},
        {"grp_files",             "Bestanden"},
        {"lbl_pgn",               "PGN :"},
        {"lbl_elsko",             "Elsko exe :"},
        {"lbl_result",            "Resultaat .txt :"},
        {"filt_pgn",              "PGN-bestanden (*.pgn);;Alle (*.*)"},
        {"filt_exe",              "Uitvoerbare bestanden (*.exe);;Alle (*.*)"},
        {"filt_txt",              "Tekst (*.txt);;Alle (*.*)"},
        {"ph_save",               "Opslaan"},
        {"ph_open",               "Openen"},
        {"chk_white",             "Wit-voordeel  (-W)"},
        {"lbl_no_engine",         "Geen engine geladen"},
        {"grp_anchors",           "Elo-ankers  (referentie-engines)"},
        {"btn_pgn_engines",       "⚙ Engines laden uit PGN"},
        {"tip_pgn_engines",       "Leest de White/Black-namen uit de PGN en vult de keuzelijsten"},
        {"btn_load_csv",          "📂 anchors.csv laden"},
        {"btn_save_csv",          "💾 anchors.csv opslaan"},
        {"btn_clear_anchors",     "🗑 Ankers wissen"},
        {"grp_results",           "Resultaten — Elo-ranglijst"},
        {"btn_copy_cmd",          "📋 Opdracht kopiëren"},
        {"tip_copy_cmd",          "Kopieert de Elsko-opdracht naar het klembord"},
        {"btn_save_results",      "💾 Resultaten opslaan"},
        {"col_engine",            "Engine"},
        {"col_points",            "Punten"},
        {"col_games",             "Partijen"},
        {"no_engine_item",        "— Geen engine —"},
        {"lbl_elo",               "Elo :"},
        {"grp_console",           "Elsko-console"},
        {"status_ready",          "Gereed.  Kies PGN + Elsko, stel de ankers in en daarna Berekenen."},
        {"status_elsko_det",      "Elsko gevonden: {name}"},
        {"status_engines",        "{n} engine(s) geladen uit de PGN."},
        {"status_available",      "{n} engine(s) beschikbaar"},
        {"status_calc",           "Elsko is aan het rekenen…"},
        {"status_done",           "✅  Klaar — {n} engine(s) gerangschikt."},
        {"status_error",          "Fout: {msg}"},
        {"status_copied",         "Opdracht naar het klembord gekopieerd."},
        {"status_cleared",        "Gewist."},
        {"status_anc_loaded",     "{n} anker(s) geladen uit {file}."},
        {"status_anc_saved",      "{n} anker(s) opgeslagen → {file}"},
        {"status_res_loaded",     "Resultaat geladen: {file}  — {n} engines."},
        {"status_anc_added",      "« {name} » toegevoegd als Elo-anker {elo}."},
        {"status_anc_full",       "⚠  Alle ankerslots zijn bezet. Deactiveer er eerst een."},
        {"status_res_saved",      "Resultaten opgeslagen → {file}"},
        {"lbl_classified",        "{n} programma's gerangschikt  ·  ±-fouten berekend (σ = 400·√(p·(1−p)/n))"},
        {"console_no_result",     "[Geen resultaten gelezen uit het uitvoerbestand]"},
        {"err_elsko_code",        "Elsko gaf code {code} terug"},
        {"err_elsko_missing",     "Elsko niet gevonden: {path}\nControleer het pad bij « Elsko exe »."},
        {"dlg_pgn_missing",       "PGN ontbreekt"},
        {"dlg_pgn_missing_d",     "Selecteer eerst een PGN-bestand."},
        {"dlg_pgn_err",           "Leesfout PGN"},
        {"dlg_elsko_missing",     "Elsko ontbreekt"},
        {"dlg_elsko_missing_d",   "Selecteer het uitvoerbare bestand Elsko.exe."},
        {"dlg_elsko_notfound",    "Elsko niet gevonden"},
        {"dlg_elsko_notfound_d",  "Bestand niet gevonden:\n{path}"},
        {"dlg_anchor_err",        "Fout in ankerbestand"},
        {"dlg_anchor_csv_err",    "Fout in anchors.csv"},
        {"dlg_empty",             "Leeg"},
        {"dlg_no_anchors",        "Geen ankers gevonden in dit bestand."},
        {"dlg_no_anchor_save",    "Geen anker"},
        {"dlg_no_anchor_save_d",  "Activeer minstens één anker voordat u opslaat."},
        {"dlg_save_anchors",      "anchors.csv opslaan"},
        {"dlg_save_err",          "Fout bij opslaan"},
        {"dlg_load_result",       "Een Elsko-resultaat laden"},
        {"dlg_read_err",          "Leesfout"},
        {"dlg_no_results",        "Geen resultaten om op te slaan."},
        {"dlg_save_results",      "Resultaten opslaan"},
        {"dlg_elsko_err",         "Elsko-fout"},
        {"ctx_add_anchor",        "♟ « {name} » als anker toevoegen"},
        {"ctx_copy_name",         "📋 Naam kopiëren"},
        {"dlg_load_csv",          "anchors.csv laden"},
        {"dlg_anchor_min",        "Onvoldoende ankers"},
        {"dlg_anchor_min_d",      "Elsko vereist minimaal 2 actieve ankers om de ranglijst te kalibreren.\nActiveer minimaal 2 referentie-engines."},
        {"btn_h2h",               "⚔  Onderling"},
        {"tip_h2h",               "Kruistabel, waarschijnlijkheid van superioriteit en Elo-intervallen berekend uit de PGN"},
        {"dlg_h2h_title",         "Onderling — {file}"},
        {"grp_h2h_cross",         "Kruistabel"},
        {"grp_h2h_los",           "Waarschijnlijkheid van superioriteit"},
        {"grp_h2h_chart",         "Elo-grafiek"},
        {"lbl_h2h_counted",       "{n} partij(en) geteld"},
        {"lbl_h2h_left_out",      "{n} partij(en) weggelaten: onvoltooid, zonder White, Black of uitslag, of tegen zichzelf"},
        {"lbl_h2h_chart",         "Elo uit de ranglijst (punt) en 95 %-interval uit de partijen van de PGN (balk)"},
        {"lbl_h2h_no_ranking",    "Nog geen ranglijst: bereken of laad een resultaat om de grafiek te zien."},
        {"btn_h2h_csv",           "💾 CSV opslaan"},
        {"btn_h2h_image",         "💾 Afbeelding opslaan"},
        {"dlg_h2h_save_csv",      "Tabel opslaan als CSV"},
        {"dlg_h2h_save_image",    "Grafiekafbeelding opslaan"},
        {"dlg_h2h_nothing",       "Niets om op te slaan."},
        {"status_h2h_saved",      "Opgeslagen → {file}"},
        {"dlg_too_large",         "Bestand te groot"},
        {"dlg_too_large_d",       "{file} is {size} MB: een bestand boven {limit} MB wordt niet gelezen."},
        {"status_result_too_large", "Resultaat {file} niet gelezen: {size} MB, boven de grens van {limit} MB."},
        {"save_old_kept",         "Het vorige bestand is behouden."},
        {"save_old_cut",          "Het vorige bestand kon niet worden teruggezet: het is afgekapt."},
        {"btn_stop",              "■  Stoppen"},
        {"tip_stop",              "Stopt de lopende berekening en alle processen die Elsko heeft gestart (Esc)"},
        {"tip_elapsed",           "Tijd sinds het begin van de berekening"},
        {"console_stopped",       "[Berekening gestopt]"},
        {"status_stopped",        "Berekening gestopt — de rangschikking is ongewijzigd."},
        {"status_no_result",      "Elsko heeft geen resultaatbestand geschreven — de rangschikking is ongewijzigd."},
        {"dlg_anchor_unset",       "Onvolledige ankers"},
        {"dlg_anchor_unset_d",     "De rijen {rows} zijn aangevinkt maar hebben geen engine of geen Elo."},
        {"dlg_anchor_unset_one_d", "Rij {rows} is aangevinkt maar heeft geen engine of geen Elo."},
        {"status_bundled",        "De meegeleverde referentiecalculator wordt gebruikt."},
        {"dlg_pgn_notfound",      "PGN niet gevonden"},
        {"dlg_pgn_notfound_d",    "Bestand niet gevonden: {path}"},
        {"dlg_not_pgn",           "Geen PGN-bestand"},
        {"dlg_not_pgn_d",         "Hier openen alleen PGN-bestanden (*.pgn): {path}"},
        {"console_trimmed",       "[{n} eerdere regels worden niet meer getoond]"},
        {"console_cut",           "[{n} tekens van deze regel weggelaten]"},
        {"dlg_h2h_save_err_d",    "Kan {path} niet opslaan: {msg}"},
        {"acc_h2h_chart_d",       "{n} engine(s) gerangschikt; bovenaan: {name}, Elo {elo}"},
        {"tab_h2h_match",       "Matchtest"},
        {"lbl_h2h_match_a",     "Engine A:"},
        {"lbl_h2h_match_b",     "Engine B:"},
        {"lbl_h2h_match_model", "Model:"},
        {"lbl_h2h_match_bounds", "Grenzen Elo0 / Elo1:"},
        {"lbl_h2h_match_errors", "Foutkansen α / β:"},
        {"col_h2h_match_figure", "Grootheid"},
        {"col_h2h_match_games", "Per partij"},
        {"col_h2h_match_pairs", "Per partijpaar"},
        {"row_h2h_games",       "Partijen (paren)"},
        {"row_h2h_wdl",         "W / R / V van A"},
        {"row_h2h_points",      "Punten en score"},
        {"row_h2h_draws",       "Remiseratio"},
        {"row_h2h_white",       "A met wit (W / R / V)"},
        {"row_h2h_black",       "A met zwart (W / R / V)"},
        {"row_h2h_penta",       "Pentanomiaal (0, ½, 1, 1½, 2) / ongepaard"},
        {"row_h2h_elo",         "Elo ± 95 %"},
        {"row_h2h_nelo",        "nElo ± 95 %"},
        {"row_h2h_los",         "LOS (waarschijnlijkheid van superioriteit)"},
        {"row_h2h_llr",         "LLR (grenzen)"},
        {"row_h2h_verdict",     "Oordeel"},
        {"verdict_h2h_h0",      "H0 aanvaard"},
        {"verdict_h2h_h1",      "H1 aanvaard"},
        {"verdict_h2h_continue", "Doorgaan"},
        {"status_h2h_decided",  "Matchtest {name}: {msg}"},
        {"lbl_h2h_match_reading", "Matchpartijen worden gelezen…"},
        {"lbl_h2h_pools",       "{n} groepen zonder partijen onderling: ratings van verschillende groepen zijn niet vergelijkbaar"},
        {"tip_h2h_pool",        "Groep {n}"},
        {"tip_h2h_direct",      "onderlinge partijen: {n}"},
        {"lbl_h2h_no_games",    "{n} gerangschikte engine(s) zonder partij in deze PGN"},
        {"lbl_h2h_computing",   "Intervallen worden berekend…"},
        {"lbl_h2h_chart_first", "eerste {n} van {total}"},
        {"lbl_h2h_axis",        "Elo (ranglijst)"},
        {"lbl_h2h_legend_elo",  "Elo uit de ranglijst"},
        {"lbl_h2h_legend_interval", "95 %-interval"},
        {"lbl_h2h_legend_previous", "vorige Elo"},
        {"btn_follow",          "⟳  Volgen"},
        {"tip_follow",          "Berekent vanzelf opnieuw telkens wanneer het toernooi partijen aan de PGN toevoegt; Stoppen of een mislukte berekening zet het uit"},
        {"status_follow_on",    "{file} wordt gevolgd: de rangschikking wordt vernieuwd zodra partijen worden toegevoegd."},
        {"status_follow_missing", "PGN {file} ontbreekt — het volgen gaat door en wordt hervat zodra het bestand terug is."},
        {"tip_h2h_games_pgn",     "Partijen in de PGN: {n}"},
        {"tip_h2h_games_ranking", "Partijen in de ranglijst: {n}"},
        {"status_engines_changing", "{n} engine(s) geladen uit de PGN — het bestand veranderde terwijl het werd gelezen."},
        {"status_h2h_changing",   "De PGN veranderde terwijl hij werd gelezen: de tabellen passen mogelijk bij geen enkele versie ervan."},
        {"status_long_lines",     "{n} regel(s) langer dan 1 MB overgeslagen."},
        {"tip_key",               "{tip} ({key})"},
        {"dlg_pgn_folder_d",      "{path} is een map, geen PGN-bestand."},
        {"dlg_pgn_fifo_d",        "{path} is een named pipe (FIFO), geen PGN-bestand."},
        {"dlg_pgn_special_d",     "{path} is een apparaat of een socket, geen PGN-bestand."},
        {"status_follow_off",     "Volgen uitgeschakeld: {msg}"},
        {"status_follow_refused", "Volgen uitgeschakeld: de berekening werd geweigerd."},
        {"err_result_stopped", "Elsko is gestopt; zijn resultaatbestand is onvolledig: {path}"},
        {"err_result_fsize", "Elsko heeft de limiet voor de bestandsgrootte overschreden; zijn resultaatbestand is onvolledig: {path}"},
        {"err_result_changed", "Het resultaatbestand is veranderd nadat Elsko klaar was; het wordt niet als resultaat van deze berekening gelezen: {path}"},
        {"status_none_ranked", "Elsko heeft geen enkele engine gerangschikt — de rangschikking is ongewijzigd."},
        {"dlg_out_clash", "Resultaatpad geweigerd"},
        {"dlg_out_clash_pgn_d", "Elsko zou schrijven naar {path}, dat het PGN-bestand {other} is. Kies een ander resultaatpad."},
        {"dlg_out_clash_elsko_d", "Elsko zou schrijven naar {path}, dat het Elsko-programma {other} is. Kies een ander resultaatpad."},
        {"dlg_out_clash_anchors_d", "Elsko zou schrijven naar {path}, dat het tijdelijke ankerbestand {other} is. Kies een ander resultaatpad."},
        {"status_anc_ignored", "⚠ {n} engine(s) gerangschikt, maar deze ankers hadden geen effect: {names}."},
        {"dlg_anc_ignored", "Ankers genegeerd"},
        {"dlg_anc_ignored_all_d", "Geen aangevinkt anker had effect ({names}): de rangschikking staat op de eigen schaal van Elsko, niet op het Elo van de ankers."},
        {"dlg_anc_ignored_some_d", "Deze aangevinkte ankers hadden geen effect: {names}. De rangschikking is alleen op de andere verankerd."},
        {"tip_anchor_ignored", "Dit anker had geen effect bij de laatste berekening: de engine is niet verankerd in de rangschikking."},
        {"status_settings_unsaved", "⚠ De instellingen kunnen niet worden opgeslagen in {path}: de paden worden niet onthouden."},
        {"status_settings_too_large", "⚠ Het instellingenbestand was groter dan {limit} MB: het is ongelezen opzijgezet, als {aside}."},
        {"btn_pgn_engines_stop", "✕ Lezen stoppen"},
        {"status_engines_reading", "Engines van {file} lezen… {pct} %"},
        {"status_engines_stopped", "Lezen van de engines uit de PGN gestopt: de lijst is ongewijzigd."},
        {"status_settings_too_large_kept", "⚠ Het instellingenbestand {path} is groter dan {limit} MB: het is niet gelezen en de paden worden niet opgeslagen."},
        {"lbl_h2h_anchor", "anker"},
        {"tip_h2h_anchor", "Elo vastgezet op {elo} door de ankers van de ranglijst: niet gemeten, geen interval"},
        {"lbl_h2h_relative_anchors", "Intervallen ten opzichte van de ankers"},
        {"lbl_h2h_relative_mixed", "Intervallen ten opzichte van de ankers in {n} van {total} groepen, van het groepsgemiddelde in de andere"},
        {"lbl_h2h_relative_mean", "Intervallen ten opzichte van het gemiddelde van elke groep"},
    };
    // The rows are pairs of pointers to literals, so this table holds no converted text; the
    // QStrings are made from it once, in catalogue().
    return table;
}
// A text is read up to its closing zero byte as UTF-8. That is what carries the umlauts, the signs
// such as ⚠ and the pictures at the front of the button texts, so the source must stay stored as
// UTF-8 for these to come out right.
const auto &germanTable()
{
    // In "lbl_classified" the n inside the root sign is part of a printed formula and has no
    // braces, so it stays, while the {n} at the start becomes the count: with a value of "12" the
    // German text begins "12 Programme eingestuft" and still ends in "(p·(1−p)/n))". The "\n" in
    // texts such as "dlg_anchor_min_d" is a real line break in the message.
    static const Entry table[] = {
        {"window_title",          "Kellmark  —  Corvash  —  Elo-Leistungen von Schachprogrammen"},
        {"btn_run",               "♟  Elo-Leistungen berechnen"},
        {"tip_run",               "Elsko mit den gewählten Optionen ausführen"},
        {"btn_load_res",          "📂 Vorhandenes Ergebnis laden"},
        {"tip_load_res",          "Eine rating.txt anzeigen, ohne Elsko erneut auszuführen"},
        {"btn_clear",             "✕ Leeren"},
        {"grp_files",             "Dateien"},
        {"lbl_pgn",               "PGN :"},
        {"lbl_elsko",             "Elsko exe :"},
        {"lbl_result",            "Ergebnis .txt :"},
        {"filt_pgn",              "PGN-Dateien (*.pgn);;Alle (*.*)"},
        {"filt_exe",              "Ausführbare Dateien (*.exe);;Alle (*.*)"},
        {"filt_txt",              "Text (*.txt);;Alle (*.*)"},
        {"ph_save",               "Speichern"},
        {"ph_open",               "Öffnen"},
        {"chk_white",             "Weiß-Vorteil  (-W)"},
        {"lbl_no_engine",         "Keine Engine geladen"},
        {"grp_anchors",           "Elo-Anker  (Referenz-Engines)"},
        {"btn_pgn_engines",       "⚙ Engines aus PGN laden"},
        {"tip_pgn_engines",       "Liest die White/Black-Namen aus der PGN und füllt die Auswahllisten"},
        {"btn_load_csv",          "📂 anchors.csv laden"},
        {"btn_save_csv",          "💾 anchors.csv speichern"},
        {"btn_clear_anchors",     "🗑 Anker leeren"},
        {"grp_results",           "Ergebnisse — Elo-Rangliste"},
        {"btn_copy_cmd",          "📋 Befehl kopieren"},
        {"tip_copy_cmd",          "Kopiert den Elsko-Befehl in die Zwischenablage"},
        {"btn_save_results",      "💾 Ergebnisse speichern"},
        {"col_engine",            "Engine"},
        {"col_points",            "Punkte"},
        {"col_games",             "Partien"},
        {"no_engine_item",        "— Keine Engine —"},
        {"lbl_elo",               "Elo :"},
        {"grp_console",           "Elsko-Konsole"},
        {"status_ready",          "Bereit.  PGN + Elsko wählen, Anker einrichten, dann Berechnen."},
        {"status_elsko_det",      "Elsko erkannt: {name}"},
        {"status_engines",        "{n} Engine(s) aus der PGN geladen."},
        {"status_available",      "{n} Engine(s) verfügbar"},
        {"status_calc",           "Elsko rechnet…"},
        {"status_done",           "✅  Fertig — {n} Engine(s) eingestuft."},
        {"status_error",          "Fehler: {msg}"},
        {"status_copied",         "Befehl in die Zwischenablage kopiert."},
        {"status_cleared",        "Geleert."},
        {"status_anc_loaded",     "{n} Anker aus {file} geladen."},
        {"status_anc_saved",      "{n} Anker gespeichert → {file}"},
        {"status_res_loaded",     "Ergebnis geladen: {file}  — {n} Engines."},
        {"status_anc_added",      "« {name} » als Elo-Anker {elo} hinzugefügt."},
        {"status_anc_full",       "⚠  Alle Anker-Slots belegt. Erst einen deaktivieren."},
        {"status_res_saved",      "Ergebnisse gespeichert → {file}"},
        {"lbl_classified",        "{n} Programme eingestuft  ·  ±-Fehler berechnet (σ = 400·√(p·(1−p)/n))"},
        {"console_no_result",     "[Keine Ergebnisse aus der Ausgabedatei gelesen]"},
        {"err_elsko_code",        "Elsko gab Code {code} zurück"},
        {"err_elsko_missing",     "Elsko nicht gefunden: {path}\nDen Pfad unter « Elsko exe » prüfen."},
        {"dlg_pgn_missing",       "PGN fehlt"},
        {"dlg_pgn_missing_d",     "Zuerst eine PGN-Datei auswählen."},
        {"dlg_pgn_err",           "PGN-Lesefehler"},
        {"dlg_elsko_missing",     "Elsko fehlt"},
        {"dlg_elsko_missing_d",   "Die ausführbare Datei Elsko.exe auswählen."},
        {"dlg_elsko_notfound",    "Elsko nicht gefunden"},
        {"dlg_elsko_notfound_d",  "Datei nicht gefunden:\n{path}"},
        {"dlg_anchor_err",        "Fehler in der Ankerdatei"},
        {"dlg_anchor_csv_err",    "Fehler in anchors.csv"},
        {"dlg_empty",             "Leer"},
        {"dlg_no_anchors",        "Keine Anker in dieser Datei gefunden."},
        {"dlg_no_anchor_save",    "Kein Anker"},
        {"dlg_no_anchor_save_d",  "Mindestens einen Anker aktivieren, bevor gespeichert wird."},
        {"dlg_save_anchors",      "anchors.csv speichern"},
        {"dlg_save_err",          "Fehler beim Speichern"},
        {"dlg_load_result",       "Ein Elsko-Ergebnis laden"},
        {"dlg_read_err",          "Lesefehler"},
        {"dlg_no_results",        "Keine Ergebnisse zum Speichern."},
        {"dlg_save_results",      "Ergebnisse speichern"},
        {"dlg_elsko_err",         "Elsko-Fehler"},
        {"ctx_add_anchor",        "♟ « {name} » als Anker hinzufügen"},
        {"ctx_copy_name",         "📋 Namen kopieren"},
        {"dlg_load_csv",          "anchors.csv laden"},
        {"dlg_anchor_min",        "Unzureichende Anker"},
        {"dlg_anchor_min_d",      "Elsko benötigt mindestens 2 aktive Anker, um das Ranking zu kalibrieren.\nAktivieren Sie mindestens 2 Referenz-Engines."},
        {"btn_h2h",               "⚔  Direktvergleich"},
        {"tip_h2h",               "Kreuztabelle, Überlegenheitswahrscheinlichkeit und Elo-Intervalle aus der PGN berechnet"},
        {"dlg_h2h_title",         "Direktvergleich — {file}"},
        {"grp_h2h_cross",         "Kreuztabelle"},
        {"grp_h2h_los",           "Überlegenheitswahrscheinlichkeit"},
        {"grp_h2h_chart",         "Elo-Diagramm"},
        {"lbl_h2h_counted",       "{n} Partie(n) gezählt"},
        {"lbl_h2h_left_out",      "{n} Partie(n) ausgelassen: unbeendet, ohne White, Black oder Ergebnis, oder gegen sich selbst"},
        {"lbl_h2h_chart",         "Elo aus dem Ranking (Punkt) und 95-%-Intervall aus den Partien der PGN (Balken)"},
        {"lbl_h2h_no_ranking",    "Noch kein Ranking: berechnen oder laden Sie ein Ergebnis, um das Diagramm zu sehen."},
        {"btn_h2h_csv",           "💾 CSV speichern"},
        {"btn_h2h_image",         "💾 Bild speichern"},
        {"dlg_h2h_save_csv",      "Tabelle als CSV speichern"},
        {"dlg_h2h_save_image",    "Diagrammbild speichern"},
        {"dlg_h2h_nothing",       "Nichts zu speichern."},
        {"status_h2h_saved",      "Gespeichert → {file}"},
        {"dlg_too_large",         "Datei zu groß"},
        {"dlg_too_large_d",       "{file} ist {size} MB groß: Eine Datei über {limit} MB wird nicht gelesen."},
        {"status_result_too_large", "Ergebnis {file} nicht gelesen: {size} MB, über der Grenze von {limit} MB."},
        {"save_old_kept",         "Die vorherige Datei wurde beibehalten."},
        {"save_old_cut",          "Die vorherige Datei konnte nicht wiederhergestellt werden: Sie ist abgeschnitten."},
        {"btn_stop",              "■  Stoppen"},
        {"tip_stop",              "Beendet die laufende Berechnung und alle von Elsko gestarteten Prozesse (Esc)"},
        {"tip_elapsed",           "Zeit seit Beginn der Berechnung"},
        {"console_stopped",       "[Berechnung gestoppt]"},
        {"status_stopped",        "Berechnung gestoppt — die Rangliste ist unverändert."},
        {"status_no_result",      "Elsko hat keine Ergebnisdatei geschrieben — die Rangliste ist unverändert."},
        {"dlg_anchor_unset",       "Unvollständige Anker"},
        {"dlg_anchor_unset_d",     "Die Zeilen {rows} sind angehakt, haben aber keine Engine oder kein Elo."},
        {"dlg_anchor_unset_one_d", "Zeile {rows} ist angehakt, hat aber keine Engine oder kein Elo."},
        {"status_bundled",        "Der mitgelieferte Referenzrechner wird verwendet."},
        {"dlg_pgn_notfound",      "PGN nicht gefunden"},
        {"dlg_pgn_notfound_d",    "Datei nicht gefunden: {path}"},
        {"dlg_not_pgn",           "Keine PGN-Datei"},
        {"dlg_not_pgn_d",         "Hier öffnen sich nur PGN-Dateien (*.pgn): {path}"},
        {"console_trimmed",       "[{n} frühere Zeilen werden nicht mehr angezeigt]"},
        {"console_cut",           "[{n} Zeichen dieser Zeile weggelassen]"},
        {"dlg_h2h_save_err_d",    "{path} konnte nicht gespeichert werden: {msg}"},
        {"acc_h2h_chart_d",       "{n} Engine(s) eingestuft; an der Spitze: {name}, Elo {elo}"},
        {"tab_h2h_match",       "Matchtest"},
        {"lbl_h2h_match_a",     "Engine A:"},
        {"lbl_h2h_match_b",     "Engine B:"},
        {"lbl_h2h_match_model", "Modell:"},
        {"lbl_h2h_match_bounds", "Grenzen Elo0 / Elo1:"},
        {"lbl_h2h_match_errors", "Fehlerraten α / β:"},
        {"col_h2h_match_figure", "Größe"},
        {"col_h2h_match_games", "Je Partie"},
        {"col_h2h_match_pairs", "Je Partiepaar"},
        {"row_h2h_games",       "Partien (Paare)"},
        {"row_h2h_wdl",         "S / R / N für A"},
        {"row_h2h_points",      "Punkte und Quote"},
        {"row_h2h_draws",       "Remisquote"},
        {"row_h2h_white",       "A mit Weiß (S / R / N)"},
        {"row_h2h_black",       "A mit Schwarz (S / R / N)"},
        {"row_h2h_penta",       "Pentanomial (0, ½, 1, 1½, 2) / ungepaart"},
        {"row_h2h_elo",         "Elo ± 95 %"},
        {"row_h2h_nelo",        "nElo ± 95 %"},
        {"row_h2h_los",         "LOS (Überlegenheitswahrscheinlichkeit)"},
        {"row_h2h_llr",         "LLR (Grenzen)"},
        {"row_h2h_verdict",     "Entscheidung"},
        {"verdict_h2h_h0",      "H0 angenommen"},
        {"verdict_h2h_h1",      "H1 angenommen"},
        {"verdict_h2h_continue", "Weiterspielen"},
        {"status_h2h_decided",  "Matchtest {name}: {msg}"},
        {"lbl_h2h_match_reading", "Matchpartien werden gelesen…"},
        {"lbl_h2h_pools",       "{n} Gruppen ohne Partien untereinander: Wertungen verschiedener Gruppen sind nicht vergleichbar"},
        {"tip_h2h_pool",        "Gruppe {n}"},
        {"tip_h2h_direct",      "direkte Partien: {n}"},
        {"lbl_h2h_no_games",    "{n} gewertete Engine(s) ohne Partie in dieser PGN"},
        {"lbl_h2h_computing",   "Intervalle werden berechnet…"},
        {"lbl_h2h_chart_first", "erste {n} von {total}"},
        {"lbl_h2h_axis",        "Elo (Rangliste)"},
        {"lbl_h2h_legend_elo",  "Elo der Rangliste"},
        {"lbl_h2h_legend_interval", "95-%-Intervall"},
        {"lbl_h2h_legend_previous", "vorherige Elo"},
        {"btn_follow",          "⟳  Verfolgen"},
        {"tip_follow",          "Berechnet von selbst neu, sobald das Turnier der PGN Partien hinzufügt; Stoppen oder eine fehlgeschlagene Berechnung schaltet es aus"},
        {"status_follow_on",    "{file} wird verfolgt: die Rangliste wird erneuert, sobald Partien hinzukommen."},
        {"status_follow_missing", "PGN {file} fehlt — das Verfolgen geht weiter und setzt wieder ein, sobald die Datei zurück ist."},
        {"tip_h2h_games_pgn",     "Partien in der PGN: {n}"},
        {"tip_h2h_games_ranking", "Partien im Ranking: {n}"},
        {"status_engines_changing", "{n} Engine(s) aus der PGN geladen — die Datei änderte sich während des Lesens."},
        {"status_h2h_changing",   "Die PGN änderte sich während des Lesens: die Tabellen passen womöglich zu keiner ihrer Fassungen."},
        {"status_long_lines",     "{n} Zeile(n) länger als 1 MB übersprungen."},
        {"tip_key",               "{tip} ({key})"},
        {"dlg_pgn_folder_d",      "{path} ist ein Ordner, keine PGN-Datei."},
        {"dlg_pgn_fifo_d",        "{path} ist eine benannte Pipe (FIFO), keine PGN-Datei."},
        {"dlg_pgn_special_d",     "{path} ist ein Gerät oder ein Socket, keine PGN-Datei."},
        {"status_follow_off",     "Verfolgen ausgeschaltet: {msg}"},
        {"status_follow_refused", "Verfolgen ausgeschaltet: die Berechnung wurde abgelehnt."},
        {"err_result_stopped", "Elsko wurde gestoppt; seine Ergebnisdatei ist unvollständig: {path}"},
        {"err_result_fsize", "Elsko hat die Dateigrößenbeschränkung überschritten; seine Ergebnisdatei ist unvollständig: {path}"},
        {"err_result_changed", "Die Ergebnisdatei hat sich geändert, nachdem Elsko fertig war; sie wird nicht als Ergebnis dieser Berechnung gelesen: {path}"},
        {"status_none_ranked", "Elsko hat keine Engine eingestuft — die Rangliste ist unverändert."},
        {"dlg_out_clash", "Ergebnispfad abgelehnt"},
        {"dlg_out_clash_pgn_d", "Elsko würde in {path} schreiben, die PGN-Datei {other}. Wählen Sie einen anderen Ergebnispfad."},
        {"dlg_out_clash_elsko_d", "Elsko würde in {path} schreiben, das Elsko-Programm {other}. Wählen Sie einen anderen Ergebnispfad."},
        {"dlg_out_clash_anchors_d", "Elsko würde in {path} schreiben, die temporäre Ankerdatei {other}. Wählen Sie einen anderen Ergebnispfad."},
        {"status_anc_ignored", "⚠ {n} Engine(s) eingestuft, aber diese Anker blieben ohne Wirkung: {names}."},
        {"dlg_anc_ignored", "Anker ignoriert"},
        {"dlg_anc_ignored_all_d", "Kein angekreuzter Anker wurde wirksam ({names}): das Ranking steht auf der eigenen Skala von Elsko, nicht auf dem Elo der Anker."},
        {"dlg_anc_ignored_some_d", "Diese angekreuzten Anker blieben ohne Wirkung: {names}. Das Ranking ist nur an den übrigen verankert."},
        {"tip_anchor_ignored", "Dieser Anker blieb bei der letzten Berechnung ohne Wirkung: seine Engine ist im Ranking nicht verankert."},
        {"status_settings_unsaved", "⚠ Die Einstellungen können nicht in {path} gespeichert werden: die Pfade werden nicht gemerkt."},
        {"status_settings_too_large", "⚠ Die Einstellungsdatei war größer als {limit} MB: sie wurde ungelesen beiseitegelegt, als {aside}."},
        {"btn_pgn_engines_stop", "✕ Lesen abbrechen"},
        {"status_engines_reading", "Engines von {file} werden gelesen… {pct} %"},
        {"status_engines_stopped", "Lesen der Engines aus dem PGN abgebrochen: die Liste ist unverändert."},
        {"status_settings_too_large_kept", "⚠ Die Einstellungsdatei {path} ist größer als {limit} MB: sie wurde nicht gelesen, und die Pfade werden nicht gespeichert."},
        {"lbl_h2h_anchor", "Anker"},
        {"tip_h2h_anchor", "Elo durch die Anker der Rangliste auf {elo} festgelegt: nicht gemessen, kein Intervall"},
        {"lbl_h2h_relative_anchors", "Intervalle relativ zu den Ankern"},
        {"lbl_h2h_relative_mixed", "Intervalle relativ zu den Ankern in {n} von {total} Gruppen, zum Gruppenmittel in den übrigen"},
        {"lbl_h2h_relative_mean", "Intervalle relativ zum Mittel jeder Gruppe"},
    };
    // This is the last table; LANGUAGE_ROWS below ties each one to its code. A table without a row
    // there would compile but belong to no language, since languages() and catalogue() both go by
    // the rows.
    return table;
}
// clang-format on

// A language's texts: the first entry of its table and the table's length.
struct TextTable {
    // A function and not a pointer to the array, because the rows are compile-time constants while
    // each table is a local of its function. The compiler can store the address of the function
    // without running it; catalogue() calls it when the texts are first needed.
    const Entry *(*entries)();
    // The number of entries, not of bytes. It is the only bound that catalogue() has when it walks
    // the table, since the pointer from entries() no longer knows the length.
    std::size_t size;
};

// Takes the table function itself as its argument, with `auto` because the functions do not share
// a type: each returns a reference to an array whose length belongs to that type. The five arrays
// are equally long at present, but while a row is being added to one of them they are not, and the
// check below must still be able to measure them.
template <auto Table> constexpr TextTable textsOf()
{
    // sizeof looks at the type alone and does not call the function, so the length is known at
    // compile time: on a 64-bit platform 191 entries of 16 bytes are 3056 bytes, and 3056/16 is
    // 191 again. The lambda captures nothing, as Table is a template argument, and so turns into
    // the plain function pointer that TextTable holds; in it the array decays to a pointer to its
    // first entry.
    return {[]() -> const Entry * { return Table(); }, sizeof(Table()) / sizeof(Entry)};
}

// One language: how it is named and shown, and where its texts are. The rows are filled by
// position, so the order of these fields must match the order of the values in LANGUAGE_ROWS. The
// first four are all C strings, and two of them exchanged would still compile.
struct LanguageRow {
    // What identifies the language towards callers: setCurrentLanguage(), keys() and rawText()
    // look it up by exact comparison, so "fr" is found and "FR" is not. Two rows with the same
    // code would leave the second out of reach, because the lookup stops at the first.
    const char *code;
    // A short label, in the present rows the code in capitals. Unlike the code it takes no part in
    // any lookup here; it is only handed on by languageTable().
    const char *flag;
    // A colour written as "#RRGGBB" and kept as text. It is passed on as it stands, so a mistyped
    // value is not noticed in this code.
    const char *bar;
    // The language's name in the language itself, so that a reader finds it whatever the interface
    // shows at the moment. It holds letters such as the ç of "Français" and is the one field of
    // the row that languageTable() reads as UTF-8.
    const char *name;
    // Filled by textsOf() with the table function of the same language. Nothing checks that the
    // two belong together: a row given another language's function has the right length and
    // compiles.
    TextTable texts;
};

// Every language of the interface, in catalogue order; French, first, is the default and the fallback.
// A new language is one more row here and one more table above.
constexpr LanguageRow LANGUAGE_ROWS[] = {
    {"fr", "FR", "#002395", "Français", textsOf<&frenchTable>()},
    {"en", "EN", "#C8102E", "English", textsOf<&englishTable>()},
    {"es", "ES", "#AA151B", "Español", textsOf<&spanishTable>()},
    {"nl", "NL", "#AE1C28", "Nederlands", textsOf<&dutchTable>()},
    {"de", "DE", "#000000", "Deutsch", textsOf<&germanTable>()},
};
// An int, like the index in LanguageState that runs up to it; with five rows the valid indexes are
// 0 to 4. It follows the array, so a new row needs no change here.
constexpr int LANGUAGE_COUNT = int(std::size(LANGUAGE_ROWS));

// Runs while compiling, in the static_assert below, so an incomplete table never reaches a running
// program. It can do so because the rows, their function pointers and their lengths are all
// constants; the tables' contents are not looked at.
constexpr bool everyTableComplete()
{
    for (const LanguageRow &row : LANGUAGE_ROWS) {
        // The first row is compared with itself and passes; it is there only as the measure. What
        // is compared is the length and not the keys: a table with a misspelled key still has as
        // many rows as the French one, and tr() then shows the French text for the right key in
        // that language. Keys are therefore best copied from the French table.
        if (row.texts.entries == nullptr || row.texts.size != LANGUAGE_ROWS[0].texts.size) return false;
    }
    return true;
}
// A table with 190 rows beside the 191 of the French one stops the build with this message, and so
// does one with 192. The message does not say which table is out of step; the number of rows in
// each shows it.
static_assert(everyTableComplete(), "every language needs a table with a text for each key of the French one");

// The texts of one language, converted and ready for lookup. The keys are held twice, because the
// hash finds a text fast but forgets the order, and keys() is to return them in the order of the
// table.
struct Texts {
    // In the order of the table's rows. Equal positions in two languages hold the same key as long
    // as the tables keep the same order.
    QStringList keys;
    // From key to text, with the placeholders still in their braces. tr() works on its own QString
    // and never changes what is stored, so the same text can be filled with other values next
    // time.
    QHash<QString, QString> texts;
};

// Turns every table into QStrings at the first call, whichever language is current, so that a
// later switch has nothing to load and the French fallback is always at hand. The position in the
// list is the position in LANGUAGE_ROWS; tr(), keys() and rawText() use one as the other.
const QList<Texts> &catalogue()
{
    // The language guarantees that a local static is built once even when two threads arrive
    // together: the second waits until the list is complete. It is const from then on, so the
    // references that tr() takes from it stay valid.
    static const QList<Texts> langs = [] {
        QList<Texts> all;
        // In the order of the rows, which is what makes index 0 the French texts and index 4 the
        // German ones. Sorting or skipping rows here would break each lookup that goes by index.
        for (const LanguageRow &row : LANGUAGE_ROWS) {
            Texts lang;
            // The first call of the function held in the row, and so the moment its static table
            // comes into use. The pointer is not null: the check at compile time has refused such
            // a row.
            const Entry *entries = row.texts.entries();
            // Bounded by the stored size alone, since the table has no closing entry to stop at.
            for (std::size_t i = 0; i < row.texts.size; ++i) {
                // The keys are plain ASCII, for which Latin-1 and UTF-8 give the same result. tr()
                // compares them exactly, so a key with a capital or a blank too many is another
                // key.
                const QString key = QString::fromLatin1(entries[i].first);
                // The list and the hash share the characters of the same QString, which Qt copies
                // only when one of them is changed. Keeping the keys twice thus costs little.
                lang.keys.append(key);
                // Should a key stand twice in a table, the later text replaces the earlier one in
                // the hash while the list above holds the key twice. The length check does not see
                // that, as it counts rows.
                lang.texts.insert(key, QString::fromUtf8(entries[i].second));
            }
            // Appended once it is filled, so a language is never in the list with part of its
            // texts.
            all.append(lang);
        }
        return all;
    }();
    return langs;
}

// The current language, published whole through one atomic pointer so that the worker thread sees the previous
// or the new language, never a mix. A state is never changed or freed once published; codes the catalogue lacks
// get a state of their own (index -1, read as French), kept for the life of the program.
struct LanguageState {
    // The position in LANGUAGE_ROWS and in catalogue(), or -1 for a code without a table. tr()
    // tests for the -1 before it uses the number; whoever else reads it has to do the same.
    int index;
    // What currentLanguage() gives back. For a code without a table it is the code that was asked
    // for and not "fr", although the texts shown are the French ones.
    QString code;
};

// The fixed state of one of the known languages. The index must lie in 0 to LANGUAGE_COUNT - 1 and
// is not checked here: currentState() passes 0, and setCurrentLanguage() passes a position that it
// has found in languages().
const LanguageState *knownState(int index)
{
    // The vector is filled completely before the first address is handed out, and as a const it
    // cannot grow later. That matters because `current` keeps a pointer into it: an element moved
    // by a reallocation would leave readers with a dangling one.
    static const std::vector<LanguageState> states = [] {
        std::vector<LanguageState> all;
        // State i gets the code of row i, so the index inside a state agrees with the state's own
        // position.
        for (int i = 0; i < LANGUAGE_COUNT; ++i) all.push_back({i, QString::fromLatin1(LANGUAGE_ROWS[i].code)});
        return all;
    }();
    // The address is the same on each call for the same index, so switching back and forth between
    // known languages allocates nothing.
    return &states[size_t(index)];
}

// Only the GUI thread touches this list; readers reach its elements through `current` alone.
std::deque<LanguageState> &unknownStates()
{
    // A deque, because adding at its end leaves the elements already there in place. A pointer
    // published earlier may still be in use by a reader when another unknown code is added; in a
    // vector the growth could move the state away under it.
    static std::deque<LanguageState> states;
    return states;
}

// Null until the first switch, so that the holder needs no dynamic initialisation: null reads as French.
std::atomic<const LanguageState *> current{nullptr};

// The state that applies now, as a reference that stays valid after a later switch, since states
// are neither changed nor freed. A caller that needs both index and code should take them from one
// call: between two calls the language may have changed.
const LanguageState &currentState()
{
    // Acquire pairs with the release in setCurrentLanguage(): a thread that sees the new pointer
    // also sees the index and the code written before it was published. The pointer is loaded once
    // into a local, so the test for null and the use below concern the same state.
    const LanguageState *state = current.load(std::memory_order_acquire);
    // Before the first switch this is the state of row 0, so code and texts are French from the
    // start.
    return state ? *state : *knownState(0);
}

// Replaces each {name} that has a value by its text, in one pass from left to right. What is
// inserted is not looked at again, so a file called "{n}.pgn" passed for {file} is shown as it is,
// even when n has a value too. Text outside braces, placeholders without a value and a brace that
// is never closed are copied unchanged.
QString substitute(const QString &text, std::initializer_list<Arg> values)
{
    QString out;
    // The length of the template is a first guess; long values make the string grow, short ones
    // leave some room unused.
    out.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    // `i` moves on by at least one in each round, by a single character or past a whole
    // placeholder, so the loop ends for any text.
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'{') {
            // The nearest closing brace after this one. For "Pool {n}" the opening brace is at 5
            // and the closing one at 7.
            const qsizetype close = text.indexOf(u'}', i + 1);
            // A hit lies behind `i`, and -1 means that there is no closing brace left; then the
            // opening one is treated as an ordinary character.
            if (close > i) {
                // The part between the braces, seen in place without a copy: for "Pool {n}" it
                // starts at 6 and has 7 - 5 - 1 = 1 character, the n. With "{}" it is empty and
                // matches only a value with an empty name.
                const QStringView name = QStringView(text).mid(i + 1, close - i - 1);
                // Stays null when no value has this name, which is how the code below tells an
                // unknown placeholder from one with an empty text. The pointer leads into the
                // caller's list, which lives until this function returns.
                const Arg *match = nullptr;
                for (const Arg &value : values) {
                    if (value.name == name) {
                        match = &value;
                        // The first value of a name wins; a second one with the same name is never
                        // reached. Values that no placeholder asks for are ignored as well.
                        break;
                    }
                }
                // An unknown name falls through to the plain copy, so a missing value shows as
                // "{name}" in the interface instead of vanishing.
                if (match) {
                    out.append(match->text);
                    // Continues behind the closing brace: in "Pool {n}" at 8, which is the end of
                    // the text. The same placeholder may come again later and is filled again.
                    i = close + 1;
                    continue;
                }
            }
        }
        out.append(c);
        // After an unknown placeholder only its opening brace has been copied, and the search goes
        // on with the next character. So in "{x{n}}" the first try reads the name "x{n", finds
        // nothing, and the {n} inside is still filled.
        ++i;
    }
    return out;
}

} // namespace

// The languages as callers see them, without the tables of texts. The list is made once and
// shared, in the order of LANGUAGE_ROWS, so the entry at position i belongs to index i of the
// states and of catalogue().
const QList<Language> &languageTable()
{
    // Built at the first call and not at program start, so it does not depend on the order in
    // which static objects are set up.
    static const QList<Language> table = [] {
        QList<Language> all;
        for (const LanguageRow &row : LANGUAGE_ROWS) {
            // Filled by position: code, flag, bar, name. Code, flag and bar are ASCII in each row
            // and read as Latin-1; the name has letters beyond that and follows as UTF-8.
            all.append({QString::fromLatin1(row.code), QString::fromLatin1(row.flag), QString::fromLatin1(row.bar),
                        QString::fromUtf8(row.name)});
        }
        return all;
    }();
    return table;
}

// The codes alone, made once from languageTable(). Their order carries meaning:
// setCurrentLanguage(), keys() and rawText() take the position of a code in this list as the index
// into the states and the catalogue. A list sorted by name would switch to the wrong texts.
const QStringList &languages()
{
    static const QStringList codes = [] {
        QStringList all;
        // Taken from languageTable() rather than from the rows, so the two lists cannot differ in
        // order or number.
        for (const Language &language : languageTable()) all.append(language.code);
        return all;
    }();
    return codes;
}

// The code as it was set, known or not, and "fr" before the first switch. It is returned by value,
// so a caller keeps its string when the language changes afterwards.
QString currentLanguage() { return currentState().code; }

// Publishes the state for `code` in one store; tr() uses it from its next call on. Texts already
// shown are not touched: whoever shows them has to ask tr() again. For a code without a table this
// also writes to the list of unknown states, which has no lock, so it belongs on the GUI thread.
void setCurrentLanguage(const QString &code)
{
    // An exact comparison, so neither "EN" nor "en_US" finds "en". It gives -1 when the code is
    // not there, and an empty code is treated like any other unknown one.
    const int i = int(languages().indexOf(code));
    if (i >= 0) {
        // Release makes the contents of the state visible to a thread that loads the pointer with
        // acquire. The states of the known languages are made inside knownState() before the
        // store, and so are complete by then.
        current.store(knownState(i), std::memory_order_release);
        return;
    }
    std::deque<LanguageState> &unknown = unknownStates();
    // Looks for a state made earlier for the same code. The list therefore grows by one for each
    // different unknown code and not for each call, which keeps it short although nothing is ever
    // taken out.
    auto it = std::find_if(unknown.begin(), unknown.end(), [&](const LanguageState &s) { return s.code == code; });
    // insert() returns the iterator to the new element, and this is needed: adding to a deque
    // makes the iterators taken before invalid, while pointers to its elements stay good. The -1
    // is what sends tr() to the French texts.
    if (it == unknown.end()) it = unknown.insert(unknown.end(), LanguageState{-1, code});
    // Stores the address of the element in the deque and not of a copy; it holds for as long as
    // the list does.
    current.store(&*it, std::memory_order_release);
}

// Finds the text in three steps: in the current language, then in French, then the key itself, so
// a caller always gets something to show. With the language set to "de" and "12" passed for n,
// "status_engines" gives "12 Engine(s) aus der PGN geladen.". The language is read once at the
// start; a switch by another thread during the call takes effect with the next one.
QString tr(const QString &key, std::initializer_list<Arg> values)
{
    const QList<Texts> &langs = catalogue();
    // Only the number is kept from the state; the rest of the function does not look at the
    // current language again, so text and fallback belong to the same moment.
    const int i = currentState().index;
    const Texts &french = langs.at(0);
    // -1 stands for a code without a table and reads French. Without the test it would reach at()
    // as a position, which must not be negative.
    const Texts &table = i >= 0 ? langs.at(i) : french;
    QString text;
    // Searched with constFind() and compared with the end, so an entry whose text is empty counts
    // as found and is shown empty; testing the text itself would send it on to the French one.
    if (const auto it = table.texts.constFind(key); it != table.texts.constEnd()) {
        text = *it;
    } else if (const auto fr = french.texts.constFind(key); fr != french.texts.constEnd()) {
        // Reached when the current table lacks the key. If that table is the French one this
        // search repeats the first and fails in the same way, and the key is used.
        text = *fr;
    } else {
        // A key that neither table has is shown as it is, which makes a mistyped one easy to spot
        // in the interface. Values passed with it are still filled in if the key has braces.
        text = key;
    }
    // Without values the text goes back unread, placeholders included. A caller may use this to
    // fetch a template and fill it by other means.
    if (values.size() == 0) return text;
    return substitute(text, values);
}

// The keys of one language in the order of its table, whatever language is current. Each code
// gives its own list, so comparing two of them shows a key that is spelled or placed differently,
// which the check at compile time does not look for.
QStringList keys(const QString &code)
{
    const int i = int(languages().indexOf(code));
    // A code without a table gives an empty list and not the French keys; the fallback belongs to
    // tr() alone.
    return i >= 0 ? catalogue().at(i).keys : QStringList();
}

// The text exactly as one table has it, with its placeholders and without any fallback. Where tr()
// hides a missing text behind the French one, this lets a caller see that it is missing.
QString rawText(const QString &code, const QString &key)
{
    const int i = int(languages().indexOf(code));
    // A null QString for an unknown code, the same as for an unknown key below, so the result does
    // not tell which of the two was wrong.
    if (i < 0) return QString();
    // value() returns a default-made QString when the key is not there and, unlike the index
    // operator of a hash that may be changed, adds nothing to it.
    return catalogue().at(i).texts.value(key);
}

} // namespace i18n
