// The scripted dialogs: each request is recorded, `during` runs inside it, then the script answers.
#include "support/scripteddialogs.h"

#include <QAction>
#include <QMenu>

// Stands in for modal dialogs without showing any. A request passes through the same steps
// whatever its kind: it is appended to `requests`, handed to `during`, and then, where the kind
// has a result, answered from the front of its own queue. of() and lastMessage() read the record
// back afterwards.
QList<ScriptedDialogs::Request> ScriptedDialogs::of(Kind kind) const
{
    QList<Request> found;
    for (const Request &r : requests) {
        if (r.kind == kind) found.append(r);
    }
    return found;
}

ScriptedDialogs::Request ScriptedDialogs::lastMessage() const
{
    const QList<Request> messages = of(Kind::Message);
    // With no message recorded, a blank request comes back, so a test can compare its text without
    // checking first.
    return messages.isEmpty() ? Request{Kind::Message, {}, {}, {}, {}, Box::Information, {}, {}, {}} : messages.last();
}

QString ScriptedDialogs::fileRequest(Kind kind, const QString &caption, const QString &dir, const QString &filter)
{
    Request r{kind, caption, dir, filter, {}, Box::Information, {}, {}, {}};
    requests.append(r);
    // The request is already recorded when `during` runs, and the answer is not yet taken:
    // `during` may still queue one, and a file dialog it opens itself takes the first answer. `r`
    // is a local copy, so `requests` may grow meanwhile.
    if (during) during(r);
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString ScriptedDialogs::openFileName(QWidget *, const QString &caption, const QString &dir, const QString &filter)
{
    return fileRequest(Kind::Open, caption, dir, filter);
}

QString ScriptedDialogs::saveFileName(QWidget *, const QString &caption, const QString &dir, const QString &filter)
{
    return fileRequest(Kind::Save, caption, dir, filter);
}

void ScriptedDialogs::message(QWidget *, Box box, const QString &title, const QString &text)
{
    Request r{Kind::Message, title, {}, {}, text, box, {}, {}, {}};
    requests.append(r);
    if (during) during(r);
}

bool ScriptedDialogs::question(QWidget *, const QString &title, const QString &text)
{
    Request r{Kind::Question, title, {}, {}, text, Box::Information, {}, {}, {}};
    requests.append(r);
    if (during) during(r);
    return questionAnswers.isEmpty() ? false : questionAnswers.takeFirst();
}

QAction *ScriptedDialogs::popup(QMenu *menu, const QPoint &globalPos)
{
    Request r{Kind::Popup, {}, {}, {}, {}, Box::Information, {}, menu->styleSheet(), globalPos};
    const QList<QAction *> actions = menu->actions();
    for (QAction *a : actions) r.entries.append(a->text());
    requests.append(r);
    if (during) during(r);
    const int choice = popupAnswers.isEmpty() ? -1 : popupAnswers.takeFirst();
    // The index counts everything in the menu's action list, separators included. An index outside
    // the list dismisses the menu as -1 does.
    return choice >= 0 && choice < actions.size() ? actions.at(choice) : nullptr;
}
