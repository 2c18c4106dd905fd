// The real dialogs behind the seam: file dialogs, plain-text message boxes, popup menus.
#include "ui/dialogs.h"

#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

QString QtDialogs::openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    // Cancelling gives a null string, so callers must test for an empty path.
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString QtDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

void QtDialogs::message(QWidget *parent, Box box, const QString &title, const QString &text)
{
    // Whatever is neither Information nor Warning falls through to Critical.
    const QMessageBox::Icon icon = box == Box::Information ? QMessageBox::Information
                                   : box == Box::Warning   ? QMessageBox::Warning
                                                           : QMessageBox::Critical;
    QMessageBox dialog(icon, title, text, QMessageBox::Ok, parent);
    // Qt's default guesses the format, so a path or message containing tags could be rendered as
    // rich text.
    dialog.setTextFormat(Qt::PlainText);
    dialog.exec();
}

bool QtDialogs::question(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox dialog(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Enter pressed without reading declines.
    dialog.setDefaultButton(QMessageBox::No);
    dialog.setTextFormat(Qt::PlainText);
    // Escape or closing the box counts as No.
    return dialog.exec() == QMessageBox::Yes;
}

// Blocks until the menu closes; null when it is dismissed without a choice.
QAction *QtDialogs::popup(QMenu *menu, const QPoint &globalPos) { return menu->exec(globalPos); }
