// The crosstable and likelihood-of-superiority tabs as table models over one HeadToHead: cells are made
// when the view asks for them, so a table of hundreds of engines opens at once.
#pragma once

#include "headtohead/h2htable.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <memory>

class HeadToHeadModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class Kind { Crosstable, Superiority };

    HeadToHeadModel(Kind kind, QObject *parent = nullptr);

    void setTable(std::shared_ptr<const headtohead::HeadToHead> table);
    // Takes the headers again in the current language.
    void retranslate();
    // The header texts, for the export (which writes the rows from the table, one at a time).
    QStringList headers() const { return headerTexts; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int fixedColumns() const;

    Kind kind;
    std::shared_ptr<const headtohead::HeadToHead> table;
    QStringList headerTexts;
};
