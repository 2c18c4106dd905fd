// The application style sheet (one rule a line, in cascade order), the colour constants and the inline styles
// that single widgets carry on top of the sheet.
#include "ui/theme.h"

namespace theme {

const QString GOLD = QStringLiteral("#D4AF37");
const QString FG = QStringLiteral("#e8dfc0");
const QString FGDIM = QStringLiteral("#7a7050");
const QString WARN = QStringLiteral("#e07a5f");

// Qt resolves equal specificity by order, so the rules keep their order: the general QPushButton states first,
// then the named buttons that override them.
// One rule a line.
// clang-format off
const QString QSS = QStringLiteral(
    "QMainWindow, QWidget { background: #0f0e0c; color: #e8dfc0; font-family: 'Consolas', 'Menlo', 'Courier New', monospace; font-size: 12px; }\n"
    "QGroupBox { border: 1px solid #b8960c; border-radius: 4px; margin-top: 10px; padding: 8px 6px 6px 6px; font-size: 11px; font-weight: bold; color: #D4AF37; }\n"
    "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 5px; }\n"
    "QPushButton { background: #b8960c; color: #0f0e0c; border: none; border-radius: 3px; padding: 4px 10px; font-weight: bold; font-size: 11px; }\n"
    "QPushButton:hover { background: #D4AF37; }\n"
    "QPushButton:pressed { background: #8a7008; }\n"
    "QPushButton:disabled { background: #2a2812; color: #555; }\n"
    "QPushButton#run_btn { background: #2a4a2a; color: #b0d8b0; font-size: 13px; font-weight: bold; padding: 8px 24px; border-radius: 4px; border: 1px solid #3a6a3a; }\n"
    "QPushButton#run_btn:hover { background: #3a6a3a; color: #d0f0d0; }\n"
    "QPushButton#run_btn:disabled { background: #1a2a1a; color: #445544; border-color: #223322; }\n"
    "QPushButton#load_btn { background: #1e3050; color: #a0c0e0; border: 1px solid #2a4a70; }\n"
    "QPushButton#load_btn:hover { background: #2a4a78; }\n"
    "QPushButton#flag_btn { background: transparent; border: 1px solid #3a3520; border-radius: 3px; padding: 0px 6px; font-size: 11px; font-weight: bold; color: #e8dfc0; min-width: 32px; }\n"
    "QPushButton#flag_btn:hover { border-color: #b8960c; background: #1a1710; color: #D4AF37; }\n"
    "QPushButton#flag_btn[active=\"true\"] { border: 2px solid #D4AF37; background: #211e11; color: #D4AF37; }\n"
    "QLineEdit { background: #0b0a07; border: 1px solid #3a3520; border-radius: 3px; padding: 3px 6px; color: #e8dfc0; }\n"
    "QLineEdit:focus { border-color: #b8960c; }\n"
    "QScrollArea { border: none; }\n"
    "QScrollBar:vertical { background: #0f0e0c; width: 10px; border: none; }\n"
    "QScrollBar::handle:vertical { background: #3a3520; border-radius: 4px; min-height: 20px; }\n"
    "QScrollBar::handle:vertical:hover { background: #b8960c; }\n"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }\n"
    "QTableWidget { background: #0b0a07; gridline-color: #1e1c10; border: none; selection-background-color: #2a2410; selection-color: #D4AF37; }\n"
    "QTableWidget::item { padding: 2px 6px; border: none; }\n"
    "QHeaderView::section { background: #1a1710; color: #D4AF37; border: none; border-bottom: 1px solid #b8960c; padding: 4px 6px; font-weight: bold; }\n"
    "QTextEdit { background: #050503; color: #3a8a3a; border: 1px solid #1a3a1a; font-family: 'Consolas', monospace; font-size: 11px; }\n"
    "QStatusBar { background: #0a0908; color: #7a7050; font-size: 11px; }\n"
    "QStatusBar::item { border: none; }\n"
    "QMenu { background: #1a1710; color: #e8dfc0; border: 1px solid #3a3520; }\n"
    "QMenu::item:selected { background: #b8960c; color: #000; }\n"
    "QCheckBox { color: #e8dfc0; spacing: 5px; }\n"
    "QCheckBox::indicator { width: 13px; height: 13px; background: #0b0a07; border: 1px solid #3a3520; border-radius: 2px; }\n"
    "QCheckBox::indicator:checked { background: #b8960c; border-color: #D4AF37; }\n"
    "QCheckBox::indicator:unchecked:hover { border-color: #b8960c; }\n"
    "QLabel { color: #e8dfc0; }\n");

// Dark controls take a cream ring, gold ones a ring of the window's near-black inside their edge, the
// green and blue buttons a ring of their own text colour. Each ring is 2 px; the padding gives back
// what the wider border takes. The button rules come in the order of QSS, so the named buttons win.
const QString FOCUS_QSS = QStringLiteral(
    "QPushButton:focus { border: 2px solid #0f0e0c; padding: 2px 8px; }\n"
    "QPushButton#run_btn:focus { border: 2px solid #b0d8b0; padding: 7px 23px; }\n"
    "QPushButton#load_btn:focus { border: 2px solid #a0c0e0; padding: 3px 9px; }\n"
    "QLineEdit:focus { border: 2px solid #e8dfc0; padding: 2px 5px; }\n"
    "QComboBox:focus { border: 2px solid #e8dfc0; }\n"
    "QTableView:focus { border: 2px solid #e8dfc0; }\n"
    "QTextEdit:focus { border: 2px solid #e8dfc0; }\n"
    "QCheckBox::indicator:focus { width: 11px; height: 11px; border: 2px solid #e8dfc0; }\n"
    "QCheckBox::indicator:checked:focus { border-color: #0f0e0c; }\n");
// clang-format on

QString applicationSheet() { return QSS + FOCUS_QSS; }

QString anchorRowLabelStyle() { return QStringLiteral("color: %1; font-size: 10px;").arg(FGDIM); }
QString anchorIgnoredStyle() { return QStringLiteral("color: %1; font-weight: bold;").arg(WARN); }
QString dimEnginesLabelStyle() { return QStringLiteral("color: %1; font-size: 11px;").arg(FGDIM); }
QString goldEnginesLabelStyle() { return QStringLiteral("color: %1; font-size: 11px;").arg(GOLD); }
QString countLabelStyle() { return QStringLiteral("color: %1; font-weight: bold;").arg(GOLD); }
QString anchorScrollAreaStyle()
{
    return QStringLiteral("QScrollArea { border: 1px solid #252010; background: #0b0a07; }");
}
QString anchorListStyle() { return QStringLiteral("background: #0b0a07;"); }

// The bottom bar in the language's colour has to be restated on the active rule, whose full border would
// otherwise paint it gold.
QString flagButtonStyle(const QString &barColour)
{
    return QStringLiteral("QPushButton#flag_btn { border-bottom: 3px solid %1; }"
                          "QPushButton#flag_btn[active='true'] { border: 2px solid %2; border-bottom: 3px solid %1; "
                          "background: #211e11; }")
        .arg(barColour, GOLD);
}

QString flagFocusStyle()
{
    return QStringLiteral("QPushButton#flag_btn:focus { background: %1; color: #0f0e0c; }").arg(FG);
}

QString contextMenuStyle()
{
    return QStringLiteral("QMenu { background: #1a1710; color: #e8dfc0; }"
                          "QMenu::item:selected { background: #b8960c; color: #000; }");
}

QString followCheckedStyle()
{
    return QStringLiteral("QPushButton#follow_btn:checked { background: #211e11; color: %1; }").arg(GOLD);
}

} // namespace theme
