#include "com/Variant.h"

#include "com/QObjectDispatch.h"

#include <QByteArray>
#include <QStringList>
#include <cmath>
#include <limits>

namespace zrv {

namespace {

bool isNumber(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// The numeric value of a number, a Boolean (True is -1) or a numeric text.
HRESULT numberOf(const QVariant& value, double& number)
{
    // Empty counts as zero, so an omitted value coerces to 0, False or 0.0.
    if (isEmpty(value)) {
        number = 0;
        return S_OK;
    }
    if (value.metaType().id() == QMetaType::Bool) {
        number = value.toBool() ? -1 : 0;
        return S_OK;
    }
    if (isNumber(value)) {
        number = value.toDouble();
        return S_OK;
    }
    // Text is trimmed first, so " 12.5 " gives 12.5. Text that does not parse, such as "abc", is a
    // mismatch.
    if (value.metaType().id() == QMetaType::QString) {
        bool ok = false;
        number = value.toString().trimmed().toDouble(&ok);
        return ok ? S_OK : DISP_E_TYPEMISMATCH;
    }
    return DISP_E_TYPEMISMATCH;
}

template <class Integer> HRESULT toInteger(const QVariant& value, QVariant& out)
{
    double number = 0;
    if (const HRESULT hr = numberOf(value, number); FAILED(hr))
        return hr;
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2.
    const double rounded = std::nearbyint(number); // half to even in the default mode
    // The test is written negated so that a NaN, which fails both comparisons, also reports
    // overflow. For uchar, 255.4 rounds to 255 and passes, while 255.6 rounds to 256 and
    // overflows.
    if (!(rounded >= double(std::numeric_limits<Integer>::min()) &&
          rounded <= double(std::numeric_limits<Integer>::max())))
        return DISP_E_OVERFLOW;
    out = QVariant::fromValue(static_cast<Integer>(rounded));
    return S_OK;
}

HRESULT toDouble(const QVariant& value, QVariant& out)
{
    double number = 0;
    if (const HRESULT hr = numberOf(value, number); FAILED(hr))
        return hr;
    out = number;
    return S_OK;
}

HRESULT toBoolean(const QVariant& value, QVariant& out)
{
    // Only the words true and false are read as words, in any letter case and with surrounding
    // whitespace trimmed. "true" has four letters and "false" five, which is what the size test
    // tells apart.
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            out = text.size() == 4;
            return S_OK;
        }
    }
    // Any other value goes through numberOf, so a nonzero number or a numeric text such as "2" is
    // True, and Empty is False.
    double number = 0;
    if (const HRESULT hr = numberOf(value, number); FAILED(hr))
        return hr;
    out = number != 0;
    return S_OK;
}

HRESULT toText(const QVariant& value, QVariant& out)
{
    switch (value.metaType().id()) {
    // Empty becomes the empty string rather than a mismatch.
    case QMetaType::UnknownType:
        out = QString();
        return S_OK;
    case QMetaType::QString:
        out = value;
        return S_OK;
    case QMetaType::Bool:
        out = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return S_OK;
    case QMetaType::QByteArray: {
        // A byte array read as text holds UTF-16 code units, as the language reads it.
        const QByteArray bytes = value.toByteArray();
        // Dividing by two drops a trailing odd byte: five bytes give two characters.
        out = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                 bytes.size() / 2);
        return S_OK;
    }
    default:
        // Numbers use QVariant's own text form. Any other type, such as a string list, is refused.
        if (!isNumber(value))
            return DISP_E_TYPEMISMATCH;
        out = value.toString();
        return S_OK;
    }
}

HRESULT toBytes(const QVariant& value, QVariant& out)
{
    if (value.metaType().id() == QMetaType::QByteArray) {
        out = value;
        return S_OK;
    }
    // Empty passes on and gives an empty array, since an invalid variant's text is empty. Other
    // non-text values are refused.
    if (value.metaType().id() != QMetaType::QString && !isEmpty(value))
        return DISP_E_TYPEMISMATCH;
    const QString text = value.toString();
    // The string's UTF-16 code units are copied as raw bytes, two per character, in the same order
    // that toText reads them back.
    out = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return S_OK;
}

HRESULT toObject(const QVariant& value, QMetaType target, QVariant& out)
{
    // Empty and every non-object value are refused for an object parameter, while Nothing passes
    // on.
    if (!isObject(value))
        return DISP_E_TYPEMISMATCH;
    if (target == QMetaType::fromType<DispatchRef>()) {
        out = value;
        return S_OK;
    }
    // Nothing leaves both dispatch and object null and yields a null pointer of the target type. A
    // wrapper of another kind, or one whose object is destroyed, has a dispatch but no object and
    // is refused.
    const ComPtr<IDispatch> dispatch = toDispatch(value);
    QObject* object = QObjectDispatch::objectOf(dispatch.get());
    if (dispatch && !object)
        return DISP_E_TYPEMISMATCH;
    const QMetaObject* wanted = target.metaObject();
    // When the target class has a meta-object, it must be a base of the object's class. So a
    // QWidget* parameter refuses a wrapped plain QObject.
    if (object && wanted && !object->metaObject()->inherits(wanted))
        return DISP_E_TYPEMISMATCH;
    out = QVariant(target, &object);
    return S_OK;
}

} // namespace

QVariant fromDispatch(IDispatch* object)
{
    return QVariant::fromValue(DispatchRef{ComPtr<IDispatch>(object)});
}

QVariant fromDispatch(const ComPtr<IDispatch>& object)
{
    return QVariant::fromValue(DispatchRef{object});
}

ComPtr<IDispatch> toDispatch(const QVariant& value)
{
    if (!isObject(value))
        return {};
    return value.value<DispatchRef>().object;
}

bool isObject(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<DispatchRef>();
}

bool isNothing(const QVariant& value)
{
    return isObject(value) && !value.value<DispatchRef>().object;
}

HRESULT coerceVariant(const QVariant& value, QMetaType target, QVariant& out)
{
    // A QVariant target accepts anything as it is, and a value already of the target type needs no
    // conversion.
    if (target == QMetaType::fromType<QVariant>() || target == value.metaType()) {
        out = value;
        return S_OK;
    }
    // Object targets are handled before the isObject test below. So an object reference reaches
    // only DispatchRef and QObject* parameters, and every other target refuses it.
    if (target == QMetaType::fromType<DispatchRef>() ||
        (target.flags() & QMetaType::PointerToQObject))
        return toObject(value, target, out);
    if (isObject(value))
        return DISP_E_TYPEMISMATCH;
    switch (target.id()) {
    case QMetaType::QString:
        return toText(value, out);
    case QMetaType::Int:
        return toInteger<int>(value, out);
    case QMetaType::Short:
        return toInteger<short>(value, out);
    case QMetaType::UChar:
        return toInteger<uchar>(value, out);
    case QMetaType::Double:
        return toDouble(value, out);
    case QMetaType::Bool:
        return toBoolean(value, out);
    case QMetaType::QByteArray:
        return toBytes(value, out);
    default:
        break;
    }
    // For types without a converter of their own, Empty gives the type's default-constructed
    // value: 0 for a long long, an empty list for a QStringList.
    if (isEmpty(value)) {
        out = QVariant(target);
        return S_OK;
    }
    out = value;
    // Everything else follows QVariant::convert's own rules.
    return out.convert(target) ? S_OK : DISP_E_TYPEMISMATCH;
}

} // namespace zrv
