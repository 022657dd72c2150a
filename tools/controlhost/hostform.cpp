/*
 * Hosts catalog-created controls as children of a form widget, tracking each in an entry with its
 * name and listed ProgID and watching its events under that name. A form is saved as text: per
 * control a "Begin ProgID Name" line, "@" lines with its place in twips and its Tag, its settings
 * lines, then "End". Settings go through the control's own saveSettings()/loadSettings(QString)
 * invokables when it has both, otherwise through a PropertyBag of its own stored properties.
 * setFormText() parses and builds every control aside before it clears the old ones, so a file
 * that fails leaves the form as it was.
 */
#include "hostform.h"
#include "valuetext.h"

#include "shared/propertybag.h"
#include "shared/twips.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPixmap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

namespace controlhost {

namespace {

// Properties below QWidget's count are inherited ones; only those of the control's own classes are
// saved or loaded.
int ownPropertyOffset() { return QWidget::staticMetaObject.propertyCount(); }

QMetaMethod findInvokable(const QMetaObject *mo, const char *signature)
{
    const int i = mo->indexOfMethod(signature);
    return i < 0 ? QMetaMethod() : mo->method(i);
}

// Written at the start of every form text; readers skip it like any line beginning with '#'.
const QString kHeader = QStringLiteral("# controlhost form: each control with its class, name, place (twips) and settings\n");

} // namespace

HostForm::HostForm(const ControlCatalog &catalog, QWidget *parent)
    : QWidget(parent), m_catalog(catalog)
{
    setObjectName(QStringLiteral("form"));
    setAutoFillBackground(true);
}

HostForm::~HostForm()
{
    // Controls are children and die with the form; stop listening first so
    // no event of a dying control reaches a handler of a half-gone host.
    // The controls go before the form's members do: their destroyed
    // notices must not reach a list that is already gone.
    const QList<Entry> controls = m_controls;
    m_controls.clear();
    for (const Entry &e : controls) {
        if (!e.widget)
            continue;
        m_events.unwatch(e.widget);
        // Dropping this form's connections keeps the destroyed handler in adopt() from running
        // while the form itself is being torn down.
        disconnect(e.widget, nullptr, this, nullptr);
        delete e.widget;
    }
}

bool HostForm::isValidName(const QString &name)
{
    // A name is a letter followed by at most 39 letters, digits or underscores: "btn1" passes,
    // "1btn" and "my btn" fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,39}$"));
    return re.match(name).hasMatch();
}

QString HostForm::freeName(const QString &className) const
{
    // A class "shop::CommandButton" gives the base "CommandButton" and the first unused of
    // CommandButton1, CommandButton2, ...; the check is case-insensitive because control() is.
    QString base = className.section(QStringLiteral("::"), -1);
    if (base.isEmpty() || !isValidName(base))
        base = QStringLiteral("Control");
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!control(name))
            return name;
    }
}

QPointF HostForm::nextPosition() const
{
    double bottom = 0;
    for (const Entry &e : m_controls)
        if (e.widget)
            bottom = std::max(bottom, geometryTwips(e.widget).bottom());
    // New controls stack 120 twips below the lowest bottom edge and 120 twips from the left; an
    // empty form places the first at (120, 120).
    return {120.0, bottom + 120.0};
}

void HostForm::adopt(QWidget *w, const QString &name, const QString &progId)
{
    w->setObjectName(name);
    // The entry keeps the widget twice; the destroyed handler below matches on the plain pointer
    // in the last field.
    m_controls.append({w, name, progId, w});
    m_events.watch(w, name);
    // When the widget dies by any route (removeControl, its parent, itself), its entry is dropped
    // and the change announced.
    connect(w, &QObject::destroyed, this, [this, w] {
        for (qsizetype i = 0; i < m_controls.size(); ++i) {
            if (m_controls[i].raw == w) {
                m_controls.removeAt(i);
                emit controlsChanged();
                return;
            }
        }
    });
}

QWidget *HostForm::createControl(const QString &progIdOrClassId, const QString &name, QString *error)
{
    QString why;
    // An empty name is allowed and replaced by freeName() below; catalog failures put their own
    // text into why.
    if (!name.isEmpty() && !isValidName(name)) {
        why = QStringLiteral("\"%1\" is not a control name (a letter, then letters, digits or _)").arg(name);
    } else if (!name.isEmpty() && control(name)) {
        why = QStringLiteral("the form already has a control named %1").arg(name);
    } else if (QWidget *w = m_catalog.create(progIdOrClassId, this, &why)) {
        // The form file names the class by its listed ProgID, whichever name created it.
        const ControlClassInfo *info = m_catalog.classOf(w);
        const QPointF at = nextPosition();
        // The control keeps the pixel size it was created with, converted to twips, at the next
        // free position.
        setGeometryTwips(w, QRectF(at, shop::twips::fromPixels(QRectF(QPointF(), QSizeF(w->size()))).size()));
        adopt(w, name.isEmpty() ? freeName(QString::fromLatin1(w->metaObject()->className())) : name,
              info ? info->progId : progIdOrClassId);
        w->show();
        emit controlsChanged();
        return w;
    }
    if (error) *error = why;
    return nullptr;
}

bool HostForm::removeControl(const QString &name)
{
    QWidget *w = control(name);
    if (!w)
        return false;
    m_events.unwatch(w);
    delete w; // the destroyed handler drops the entry
    return true;
}

bool HostForm::renameControl(const QString &from, const QString &to, QString *error)
{
    QWidget *w = control(from);
    QString why;
    if (!w) why = QStringLiteral("no control named %1").arg(from);
    else if (!isValidName(to)) why = QStringLiteral("\"%1\" is not a control name").arg(to);
    else if (QWidget *other = control(to); other && other != w) why = QStringLiteral("the form already has a control named %1").arg(to);
    if (!why.isEmpty()) {
        if (error) *error = why;
        return false;
    }
    for (Entry &e : m_controls)
        if (e.widget == w)
            e.name = to;
    w->setObjectName(to);
    m_events.rename(w, to);
    emit controlsChanged();
    return true;
}

void HostForm::clear()
{
    // A copy of the names, because each removal shrinks m_controls through the destroyed handler.
    const QStringList names = controlNames();
    for (const QString &n : names)
        removeControl(n);
}

QWidget *HostForm::control(const QString &name) const
{
    for (const Entry &e : m_controls)
        if (e.widget && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e.widget;
    return nullptr;
}

QStringList HostForm::controlNames() const
{
    QStringList out;
    for (const Entry &e : m_controls)
        if (e.widget)
            out << e.name;
    return out;
}

QString HostForm::nameOf(const QWidget *c) const
{
    for (const Entry &e : m_controls)
        if (e.widget == c)
            return e.name;
    return {};
}

QString HostForm::progIdOf(const QWidget *c) const
{
    for (const Entry &e : m_controls)
        if (e.widget == c)
            return e.progId;
    return {};
}

QRectF HostForm::geometryTwips(const QWidget *c) const
{
    // The widget's geometry in parent pixels, converted to twips.
    return shop::twips::fromPixels(QRectF(c->geometry()));
}

void HostForm::setGeometryTwips(QWidget *c, const QRectF &tw)
{
    c->setGeometry(shop::twips::toPixels(tw));
}

bool HostForm::hasOwnSettings(const QWidget *c)
{
    const QMetaObject *mo = c->metaObject();
    // Both invokables must exist; a control with only one of them is saved and loaded through its
    // properties.
    return mo->indexOfMethod("saveSettings()") >= 0 && mo->indexOfMethod("loadSettings(QString)") >= 0;
}

QString HostForm::saveSettings(QWidget *c) const
{
    if (hasOwnSettings(c)) {
        QString text;
        findInvokable(c->metaObject(), "saveSettings()").invoke(c, Qt::DirectConnection, Q_RETURN_ARG(QString, text));
        return text;
    }
    shop::PropertyBag bag;
    writePropertiesToBag(c, bag);
    return bag.toText();
}

bool HostForm::loadSettings(QWidget *c, const QString &text, QString *error) const
{
    if (!hasOwnSettings(c)) {
        QString why;
        auto bag = shop::PropertyBag::fromText(text, &why);
        if (!bag) {
            if (error) *error = why;
            return false;
        }
        return readPropertiesFromBag(c, *bag, error);
    }
    // Libraries report a refused load in one of two ways: the error text as
    // the result, or false with the text from lastLoadError().
    const QMetaMethod load = findInvokable(c->metaObject(), "loadSettings(QString)");
    QString why;
    // A bool result means false signals refusal; otherwise the result is the error text, empty
    // when the settings were taken.
    if (load.returnMetaType() == QMetaType::fromType<bool>()) {
        bool ok = false;
        load.invoke(c, Qt::DirectConnection, Q_RETURN_ARG(bool, ok), Q_ARG(QString, text));
        if (!ok) {
            const QMetaMethod last = findInvokable(c->metaObject(), "lastLoadError()");
            if (last.isValid())
                last.invoke(c, Qt::DirectConnection, Q_RETURN_ARG(QString, why));
            if (why.isEmpty())
                why = QStringLiteral("the control refused its settings");
        }
    } else {
        load.invoke(c, Qt::DirectConnection, Q_RETURN_ARG(QString, why), Q_ARG(QString, text));
    }
    if (!why.isEmpty()) {
        if (error) *error = why;
        return false;
    }
    return true;
}

void writePropertiesToBag(const QObject *c, shop::PropertyBag &bag)
{
    using shop::PropValue;
    const QMetaObject *mo = c->metaObject();
    // Only writable, stored properties are saved, since only those can be read back.
    for (int i = ownPropertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (!p.isWritable() || !p.isStored())
            continue;
        const QVariant v = p.read(c);
        const QString key = QString::fromLatin1(p.name());
        PropValue pv;
        if (p.isEnumType()) {
            // Enums are stored by their integer value as a 32-bit integer.
            pv = PropValue::int32(qint32(v.toLongLong()));
        } else {
            switch (p.metaType().id()) {
            case QMetaType::Bool: pv = PropValue::bool16(v.toBool()); break;
            case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::UChar:
                pv = PropValue::int16(qint16(v.toInt())); break;
            case QMetaType::Int: pv = PropValue::int32(v.toInt()); break;
            // An unsigned value is kept in the same 32 bits as a signed integer.
            case QMetaType::UInt: pv = PropValue::int32(qint32(v.toUInt())); break;
            case QMetaType::Float: pv = PropValue::single(v.toFloat()); break;
            case QMetaType::Double: pv = PropValue::real(v.toDouble()); break;
            case QMetaType::QString: pv = PropValue::string(v.toString()); break;
            case QMetaType::QFont: pv = PropValue::font(v.value<QFont>()); break;
            case QMetaType::QImage: pv = PropValue::picture(v.value<QImage>()); break;
            case QMetaType::QPixmap: pv = PropValue::picture(v.value<QPixmap>().toImage()); break;
            // continue skips writeProperty, so such properties never appear in the bag.
            default: continue; // a type a form cannot store
            }
        }
        bag.writeProperty(key, pv);
    }
}

bool readPropertiesFromBag(QObject *c, const shop::PropertyBag &bag, QString *error)
{
    const QMetaObject *mo = c->metaObject();
    for (const auto &entry : bag.entries()) {
        int index = -1;
        // The loop does not stop at a match, so when several names match ignoring case the one
        // declared furthest down the class chain wins.
        for (int i = ownPropertyOffset(); i < mo->propertyCount(); ++i)
            if (QString::fromLatin1(mo->property(i).name()).compare(entry.key, Qt::CaseInsensitive) == 0)
                index = i;
        // The first bad entry ends the load as "Key: reason"; properties written before it keep
        // their new values.
        auto fail = [&](const QString &why) {
            if (error) *error = QStringLiteral("%1: %2").arg(entry.key, why);
            return false;
        };
        if (index < 0)
            return fail(QStringLiteral("the control has no such property"));
        const QMetaProperty p = mo->property(index);
        if (!p.isWritable())
            return fail(QStringLiteral("the property is read-only"));
        const shop::PropValue &pv = entry.value;
        QVariant v;
        bool ok = true;
        switch (pv.kind()) {
        case shop::PropValue::Kind::Font: v = pv.toFont(); break;
        case shop::PropValue::Kind::Picture:
            // A picture becomes a QPixmap only when the property is one, otherwise a QImage.
            v = p.metaType().id() == QMetaType::QPixmap ? QVariant(QPixmap::fromImage(pv.toImage())) : QVariant(pv.toImage());
            break;
        case shop::PropValue::Kind::String: v = pv.toString(); break;
        case shop::PropValue::Kind::Single: case shop::PropValue::Kind::Double: case shop::PropValue::Kind::Currency:
            v = pv.toDouble(&ok); break;
        // Every other kind is read as a 32-bit integer and converted to the property's type below.
        default: v = qlonglong(pv.toInt32(&ok)); break;
        }
        if (!ok)
            return fail(QStringLiteral("unusable %1 value").arg(shop::PropValue::kindName(pv.kind())));
        QString why;
        const QMetaEnum en = p.isEnumType() ? p.enumerator() : QMetaEnum();
        // For enum properties the enumerator is handed to convertValue along with the target type.
        auto converted = convertValue(v, p.metaType(), &why, p.isEnumType() ? &en : nullptr);
        if (!converted)
            return fail(why);
        if (!p.write(c, *converted))
            return fail(QStringLiteral("the control refused the value"));
    }
    return true;
}

QString HostForm::formText() const
{
    QString out = kHeader;
    for (const Entry &e : m_controls) {
        if (!e.widget)
            continue;
        const QRectF g = geometryTwips(e.widget);
        shop::PropertyBag place;
        // The place is written as single-precision twips.
        place.writeProperty(QStringLiteral("Left"), shop::PropValue::single(float(g.left())));
        place.writeProperty(QStringLiteral("Top"), shop::PropValue::single(float(g.top())));
        place.writeProperty(QStringLiteral("Width"), shop::PropValue::single(float(g.width())));
        place.writeProperty(QStringLiteral("Height"), shop::PropValue::single(float(g.height())));
        // Tag is saved only when the widget has such a property, declared or dynamic.
        const QVariant tag = e.widget->property("Tag");
        if (tag.isValid())
            place.writeProperty(QStringLiteral("Tag"), shop::PropValue::string(tag.toString()));
        out += QStringLiteral("Begin %1 %2\n").arg(e.progId, e.name);
        // Each place line becomes "    @Key..." so the reader can tell it from the control's
        // settings.
        const QStringList placeLines = place.toText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &l : placeLines)
            out += QStringLiteral("    @") + l + QLatin1Char('\n');
        // Settings lines are indented four spaces; setFormText() trims lines before reading them.
        const QStringList lines = saveSettings(e.widget).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &l : lines)
            out += QStringLiteral("    ") + l + QLatin1Char('\n');
        out += QStringLiteral("End\n");
    }
    return out;
}

bool HostForm::setFormText(const QString &text, QString *error)
{
    struct Pending { QString progId; QString name; int line; shop::PropertyBag place; QString settings; int firstSettingsLine = 0; };
    QList<Pending> pending;
    std::optional<Pending> current;
    auto fail = [&](int line, const QString &why) {
        if (error) *error = QStringLiteral("line %1: %2").arg(line).arg(why);
        return false;
    };

    // Line numbers count from 1 so errors name the line as an editor shows it.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 1; n <= lines.size(); ++n) {
        const QString line = lines[n - 1].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (!current) {
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Exactly three words are required, so a ProgID or name containing spaces is rejected.
            if (words.size() != 3 || words[0] != QLatin1String("Begin"))
                return fail(n, QStringLiteral("\"Begin ProgID Name\" expected"));
            if (!isValidName(words[2]))
                return fail(n, QStringLiteral("\"%1\" is not a control name").arg(words[2]));
            // Duplicates are checked case-insensitively against the finished blocks, matching
            // control()'s lookup.
            for (const Pending &p : pending)
                if (p.name.compare(words[2], Qt::CaseInsensitive) == 0)
                    return fail(n, QStringLiteral("a second control named %1").arg(words[2]));
            current = Pending{words[1], words[2], n, {}, {}};
            continue;
        }
        if (line == QLatin1String("End")) {
            pending.append(*current);
            current.reset();
            continue;
        }
        if (line.startsWith(QLatin1Char('@'))) {
            QString why;
            auto one = shop::PropertyBag::fromText(line.mid(1), &why);
            // Keeps the part of the parser's message after its first ": ", so the text is prefixed
            // here with this file's line.
            if (!one)
                return fail(n, why.section(QStringLiteral(": "), 1));
            for (const auto &e : one->entries()) {
                static const QStringList known { QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"),
                                                 QStringLiteral("Height"), QStringLiteral("Tag") };
                // Only the keys formText() writes are accepted in "@" lines.
                if (!known.contains(e.key, Qt::CaseInsensitive))
                    return fail(n, QStringLiteral("unknown form entry @%1").arg(e.key));
                current->place.writeProperty(e.key, e.value);
            }
            continue;
        }
        // The control's own lines are checked here so that the error names
        // the line of the file, then handed over whole.
        QString why;
        if (!shop::PropertyBag::fromText(line, &why))
            return fail(n, why.section(QStringLiteral(": "), 1));
        // The first settings line is kept so a refused load can point at it.
        if (current->settings.isEmpty())
            current->firstSettingsLine = n;
        current->settings += line + QLatin1Char('\n');
    }
    // An unterminated block is reported at its Begin line.
    if (current)
        return fail(current->line, QStringLiteral("control %1 has no \"End\"").arg(current->name));

    // Build the new set aside; the form keeps its controls until every new
    // one took its settings.
    QList<QWidget *> built;
    // Built controls are children of the form but not yet adopted, so deleting them leaves no
    // entry or connection behind.
    auto discard = [&] { qDeleteAll(built); };
    for (const Pending &p : pending) {
        QString why;
        QWidget *w = m_catalog.create(p.progId, this, &why);
        if (!w) {
            discard();
            return fail(p.line, why);
        }
        // Hidden until adoption so a half-loaded set never shows next to the current controls.
        w->hide();
        built << w;
        if (!loadSettings(w, p.settings, &why)) {
            discard();
            // The error points at the first settings line when there is one, otherwise at the
            // Begin line.
            return fail(p.firstSettingsLine ? p.firstSettingsLine : p.line,
                        QStringLiteral("%1 refused its settings: %2").arg(p.name, why));
        }
        // The place comes last, as a container sizes a control after it read
        // its settings: a picture that sizes the button must not win over
        // the size the form kept.
        bool allOk = true;
        auto number = [&](const char *key, double fallback) {
            bool ok = false;
            // A missing key yields the fallback; a value that is no number clears allOk.
            const double v = p.place.readProperty(QLatin1String(key), shop::PropValue::real(fallback)).toDouble(&ok);
            allOk = allOk && ok;
            return v;
        };
        // The size after loading settings is the fallback when Width or Height is missing.
        const QRectF natural = geometryTwips(w);
        const double left = number("Left", 0);
        const double top = number("Top", 0);
        const double width = number("Width", natural.width());
        const double height = number("Height", natural.height());
        // Negative sizes are rejected; zero is allowed.
        if (!allOk || width < 0 || height < 0) {
            discard();
            return fail(p.line, QStringLiteral("the place of %1 is not a number of twips").arg(p.name));
        }
        setGeometryTwips(w, QRectF(left, top, width, height));
        if (p.place.contains(QStringLiteral("Tag")))
            w->setProperty("Tag", p.place.readProperty(QStringLiteral("Tag")).toString());
    }

    // The old controls go only now; built[i] and pending[i] stay paired because both were appended
    // in file order.
    clear();
    for (int i = 0; i < built.size(); ++i) {
        const ControlClassInfo *info = m_catalog.classOf(built[i]);
        adopt(built[i], pending[i].name, info ? info->progId : pending[i].progId);
        built[i]->show();
    }
    emit controlsChanged();
    return true;
}

bool HostForm::saveToFile(const QString &path, QString *error) const
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed save
    // leaves the old file intact.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    f.write(formText().toUtf8());
    if (!f.commit()) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

bool HostForm::loadFromFile(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    QString why;
    // Form files are read as UTF-8, as saveToFile() writes them.
    if (!setFormText(QString::fromUtf8(f.readAll()), &why)) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    }
    return true;
}

} // namespace controlhost
