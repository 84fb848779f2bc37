// A read-only table model over a client dataset, so a dataset can be shown in a
// QTableView (the export dialog's grid mode). Numbers come out as numbers, so a
// spreadsheet export keeps them as such; the dataset's cursor is left where it was.
#pragma once

#include <QAbstractTableModel>

namespace sirko {

class TClientDataSet;

class TDataSetModell : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModell(TClientDataSet* data, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    TClientDataSet* data_;
};

} // namespace sirko
