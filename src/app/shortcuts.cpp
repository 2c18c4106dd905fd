// Shortcuts act through the buttons: a disabled button (Calculate during a run) makes its keys inert,
// and a button's own checks and dialogs stay the one path of its action.
#include "app/shortcuts.h"

#include "app/elskogui.h"
#include "app/windowparts.h"
#include "ui/keytips.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace {

// The platform's keys for a standard action, with `fallback` added where the platform has none or
// another one: the README promises the same keys everywhere.
QList<QKeySequence> standardKeys(QKeySequence::StandardKey key, const QKeySequence &fallback)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (!keys.contains(fallback)) keys.append(fallback);
    return keys;
}

} // namespace

QList<QKeySequence> WindowShortcuts::calculateKeys()
{
    // Enter on the keypad is a key of its own; Ctrl with either Return key calculates.
    return {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)};
}

QList<QKeySequence> WindowShortcuts::browsePgnKeys()
{
    return standardKeys(QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O));
}

QList<QKeySequence> WindowShortcuts::loadResultKeys() { return {QKeySequence(Qt::CTRL | Qt::Key_L)}; }

QList<QKeySequence> WindowShortcuts::saveResultsKeys()
{
    return standardKeys(QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S));
}

QList<QKeySequence> WindowShortcuts::copyCommandKeys() { return {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)}; }

QList<QKeySequence> WindowShortcuts::loadEnginesKeys() { return {QKeySequence(Qt::CTRL | Qt::Key_E)}; }

QList<QKeySequence> WindowShortcuts::headToHeadKeys() { return {QKeySequence(Qt::CTRL | Qt::Key_H)}; }

QList<QKeySequence> WindowShortcuts::quitKeys()
{
    return standardKeys(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q));
}

QList<QKeySequence> WindowShortcuts::stopKeys() { return {QKeySequence(Qt::Key_Escape)}; }

WindowShortcuts::WindowShortcuts(ElskoGUI &w)
    : QObject(&w)
    , window(w)
{
    // The keys of each button; whether they are the window's only once no control has taken them (Esc,
    // which an open drop-down list takes to close, and which is Stop's only during a run); and whether
    // the button's tooltip is to name the first key (the Stop button's own tooltip says Esc already).
    const struct {
        QList<QKeySequence> keys;
        QPushButton *button;
        bool leftToControls;
        bool nameInTip;
    } bindings[] = {
        {calculateKeys(), window.btn_run, false, true},
        {stopKeys(), window.stop_btn, true, false},
        {browsePgnKeys(), windowparts::browseButton(window, QStringLiteral("pgn")), false, true},
        {loadResultKeys(), window.btn_load_res, false, true},
        {saveResultsKeys(), window._btn_save_res, false, true},
        {copyCommandKeys(), window._btn_copy, false, true},
        {loadEnginesKeys(), window._btn_pgn, false, true},
        {headToHeadKeys(), window._btn_h2h, false, true},
    };
    for (const auto &binding : bindings) {
        if (binding.leftToControls)
            for (const QKeySequence &key : binding.keys) untaken.insert(key, binding.button);
        else
            pressOn(binding.keys, binding.button);
        if (binding.nameInTip) keytips::nameKeyInTip(binding.button, binding.keys);
    }
    // A key that no control takes goes on to the window.
    if (!untaken.isEmpty()) window.installEventFilter(this);
    // Some platforms give a line edit keys of its own among these (Ctrl+E moves to the end of the line
    // on X11), and a focused edit that claims a key keeps it from the shortcut: the window's keys win.
    for (const QList<QKeySequence> &keys : {loadEnginesKeys(), headToHeadKeys()})
        for (const QKeySequence &key : keys) windowKeys.append(key);
    for (QLineEdit *edit : window.findChildren<QLineEdit *>()) edit->installEventFilter(this);

    // The same path as the title bar's close button: closeEvent stores the settings and stops a run.
    auto *quit = new QShortcut(&window);
    quit->setKeys(quitKeys());
    connect(quit, &QShortcut::activated, &window, &QWidget::close);
}

void WindowShortcuts::pressOn(const QList<QKeySequence> &keys, QPushButton *button)
{
    if (!button) return;
    auto *shortcut = new QShortcut(&window);
    shortcut->setKeys(keys);
    connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isEnabled()) button->click();
    });
}

bool WindowShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (windowKeys.contains(QKeySequence(key->keyCombination()))) {
            event->ignore();
            return true;
        }
    }
    if (watched == &window && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        QPushButton *button = untaken.value(QKeySequence(key->keyCombination()));
        if (button && button->isEnabled()) {
            button->click();
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
