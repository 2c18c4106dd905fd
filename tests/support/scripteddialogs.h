// A dialogs seam for tests: answers file dialogs and popup menus from a script and records every request.
#pragma once

#include "ui/dialogs.h"

#include <QList>
#include <QPoint>
#include <QStringList>
#include <functional>

class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Open, Save, Message, Popup, Question };
    struct Request {
        Kind kind;
        QString caption; // file dialogs: the caption; message boxes: the title
        QString dir;     // file dialogs: the start directory or proposed file
        QString filter;  // file dialogs: the filter
        QString text;    // message boxes: the body
        Box box = Box::Information;
        QStringList entries; // popup menus: the entries' texts
        QString styleSheet;  // popup menus: the menu's own style sheet
        QPoint pos;          // popup menus: the global position
    };

    // Answers for the next file dialogs, taken in order; an empty answer (or none left) cancels.
    QStringList fileAnswers;
    // Index of the entry to choose in the next popups, taken in order; -1 (or none left) dismisses.
    QList<int> popupAnswers;
    // Answers for the next questions, taken in order; none left answers No.
    QList<bool> questionAnswers;
    // Runs inside every request, as if the nested event loop of a modal dialog delivered events.
    std::function<void(const Request &)> during;

    QList<Request> requests;

    // The requests of one kind, and the last message box shown.
    QList<Request> of(Kind kind) const;
    Request lastMessage() const;
    int messageCount() const { return int(of(Kind::Message).size()); }

    QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
    void message(QWidget *parent, Box box, const QString &title, const QString &text) override;
    bool question(QWidget *parent, const QString &title, const QString &text) override;
    QAction *popup(QMenu *menu, const QPoint &globalPos) override;

private:
    // Records a file dialog's request, runs `during`, then takes the next answer.
    QString fileRequest(Kind kind, const QString &caption, const QString &dir, const QString &filter);
};
