#include "FieldText.h"

#include "runtime/store/Formats.h"

namespace desk::controls {

QString fieldText(const store::Field &field, const QVariant &value, bool forEditing)
{
    if (value.isNull())
        return QString();
    using store::FieldType;
    switch (field.def().type) {
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        // A field with a display format only is edited as its plain number.
        const QString format = forEditing ? field.editFormat() : field.displayFormat();
        if (!format.isEmpty())
            return store::formatNumber(value.toDouble(), format);
        return field.def().type == FieldType::Float ? store::numberToText(value.toDouble())
                                                    : QString::number(value.toLongLong());
    }
    case FieldType::Date:
        return store::formatShortDate(value.toDate());
    case FieldType::Time:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::Logical:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Text:
        break;
    }
    return value.toString();
}

} // namespace desk::controls
