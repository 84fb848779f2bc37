// Dataset model. Each cell read moves the dataset's cursor to the row and back,
// which is cheap (the view is an index) and keeps master-detail links undisturbed.
#include "DataSetModell.h"

#include "core/ClientDataSet.h"
#include "core/Text.h"

namespace sirko {

// The model does not own the dataset; the dataset has to outlive the model, and a null pointer
// gives an empty table.
TDataSetModell::TDataSetModell(TClientDataSet* data, QObject* parent)
    : QAbstractTableModel(parent), data_(data) {}

// The table is flat, so a valid parent has no children; a missing or closed dataset also gives
// zero rows. View rows 0..n-1 stand for records 1..n.
int TDataSetModell::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || data_ == nullptr || !data_->Active() ? 0 : data_->RecordCount();
}

int TDataSetModell::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || data_ == nullptr || !data_->Active() ? 0 : data_->FieldCount();
}

// Only the display and alignment roles are answered; every other role, an invalid index or a
// missing dataset gives an empty QVariant.
QVariant TDataSetModell::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::TextAlignmentRole) ||
        data_ == nullptr)
        return {};
    const TField& felt = data_->Fields(index.column());
    // Integer, float and currency fields count as numbers: they are right aligned and returned as
    // numbers rather than text.
    const bool tall = IsIntegerType(felt.DataType()) || felt.DataType() == TFieldType::ftFloat ||
                      felt.DataType() == TFieldType::ftCurrency;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(int((tall ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    // RecNo counts from 1, so view row 4 is record 5; the earlier position is restored only when
    // it was positive.
    const int forrige = data_->RecNo();
    data_->SetRecNo(index.row() + 1);
    QVariant verdi;
    // A null field leaves the QVariant invalid, which SkrivSylk then skips.
    if (!felt.IsNull()) {
        if (IsIntegerType(felt.DataType()))
            verdi = QVariant::fromValue(static_cast<qlonglong>(felt.AsLargeInt()));
        else if (felt.DataType() == TFieldType::ftFloat)
            verdi = felt.AsFloat();
        else if (felt.DataType() == TFieldType::ftCurrency)
            verdi = felt.AsCurrency().ToDouble();
        else
            verdi = QString::fromStdString(StoreTextToUtf8(felt.AsString()));
    }
    if (forrige > 0) data_->SetRecNo(forrige);
    return verdi;
}

// Horizontal headers use the field names; vertical headers, and horizontal sections past the last
// field, get their 1-based number.
QVariant TDataSetModell::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || data_ == nullptr) return {};
    if (orientation == Qt::Horizontal && section < data_->FieldCount())
        return QString::fromStdString(data_->Fields(section).FieldName());
    return section + 1;
}

} // namespace sirko
