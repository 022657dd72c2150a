/*
 * Keeps the report being designed and changes it only through undo commands on one QUndoStack.
 * Each public edit builds a command holding the before and after state and pushes it;
 * QUndoStack::push runs the command's redo at once, and redo and undo call the matching *Direct
 * method, which changes the report and emits the notices. The modified flag is derived from the
 * stack's clean state and goes out as modifiedChanged.
 */
#include "designdocument.h"

#include "report/templatefile.h"

#include <QUndoCommand>
#include <algorithm>
#include <cmath>

namespace tagprinter::designer {

using shop::report::Page;
using shop::report::TextObject;

namespace {

// Rounds to three decimals: 12.3000000001 becomes 12300.0000001, then 12300, then 12.3.
double roundMm(double v)
{
    return std::round(v * 1000.0) / 1000.0;
}

// One object's whole state before and after an edit; undo and redo swap it in through
// setObjectDirect.
class ChangeObjectCommand : public QUndoCommand
{
public:
    ChangeObjectCommand(DesignDocument *doc, int page, int index, TextObject before, TextObject after, EditKind kind,
                        const QString &title)
        : QUndoCommand(title), m_doc(doc), m_page(page), m_index(index), m_before(std::move(before)),
          m_after(std::move(after)), m_kind(kind)
    {
    }
    void redo() override { m_doc->setObjectDirect(m_page, m_index, m_after); }
    void undo() override { m_doc->setObjectDirect(m_page, m_index, m_before); }
    // QUndoStack tries to merge only commands with equal ids other than -1. Every kind but Other
    // gets id 1, so consecutive edits may merge, and mergeWith then narrows that to the same page,
    // object and kind.
    int id() const override { return m_kind == EditKind::Other ? -1 : 1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        // The cast relies on ChangeObjectCommand being the only command here that overrides id;
        // the other commands keep -1 and are never offered for merging.
        const auto *o = static_cast<const ChangeObjectCommand *>(other);
        if (o->m_page != m_page || o->m_index != m_index || o->m_kind != m_kind)
            return false;
        // The merged command keeps its own m_before and takes the newer m_after, so one undo
        // returns to the state before the whole run of edits.
        m_after = o->m_after;
        // Typed and typed back: no step at all, and no unsaved change.
        setObsolete(m_after == m_before);
        return true;
    }

private:
    DesignDocument *m_doc;
    int m_page;
    int m_index;
    TextObject m_before;
    TextObject m_after;
    EditKind m_kind;
};

/// Inserting and removing are one command run either way round.
class ObjectPresenceCommand : public QUndoCommand
{
public:
    // With a parent, this command runs as a child: the parent's redo runs its children first to
    // last, and its undo runs them last to first.
    ObjectPresenceCommand(DesignDocument *doc, int page, int index, TextObject object, bool insert, QUndoCommand *parent)
        : QUndoCommand(parent), m_doc(doc), m_page(page), m_index(index), m_object(std::move(object)), m_insert(insert)
    {
    }
    void redo() override { apply(m_insert); }
    void undo() override { apply(!m_insert); }

private:
    void apply(bool insert)
    {
        if (insert)
            m_doc->insertObjectDirect(m_page, m_index, m_object);
        else
            m_doc->removeObjectDirect(m_page, m_index);
    }
    DesignDocument *m_doc;
    int m_page;
    int m_index;
    TextObject m_object;
    bool m_insert;
};

// Holds page settings only; changePageSettings clears the objects out of both copies before
// building it.
class PageSettingsCommand : public QUndoCommand
{
public:
    PageSettingsCommand(DesignDocument *doc, int page, Page before, Page after)
        : QUndoCommand(QObject::tr("Page settings")), m_doc(doc), m_page(page), m_before(std::move(before)),
          m_after(std::move(after))
    {
    }
    void redo() override { m_doc->setPageSettingsDirect(m_page, m_after); }
    void undo() override { m_doc->setPageSettingsDirect(m_page, m_before); }

private:
    DesignDocument *m_doc;
    int m_page;
    Page m_before;
    Page m_after;
};

// Carries the whole page, objects included, so undoing a page deletion brings back its content
// too.
class PagePresenceCommand : public QUndoCommand
{
public:
    PagePresenceCommand(DesignDocument *doc, int index, Page page, bool insert, const QString &title)
        : QUndoCommand(title), m_doc(doc), m_index(index), m_pageData(std::move(page)), m_insert(insert)
    {
    }
    void redo() override { apply(m_insert); }
    void undo() override { apply(!m_insert); }

private:
    void apply(bool insert)
    {
        if (insert)
            m_doc->insertPageDirect(m_index, m_pageData);
        else
            m_doc->removePageDirect(m_index);
    }
    DesignDocument *m_doc;
    int m_index;
    Page m_pageData;
    bool m_insert;
};

} // namespace

DesignDocument::DesignDocument(shop::report::Report report, shop::report::DataSet data, QString filePath,
                               QObject *parent)
    : QObject(parent), m_report(std::move(report)), m_data(std::move(data)), m_filePath(std::move(filePath))
{
    // The stack reports clean, meaning at the saved point; the document reports the opposite,
    // modified.
    connect(&m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) { emit modifiedChanged(!clean); });
}

bool DesignDocument::save(QString *error)
{
    // The history is marked saved only after the write succeeds, so a failed save leaves the
    // document modified.
    if (!shop::report::saveTemplate(m_report, m_filePath, error))
        return false;
    m_undo.setClean();
    return true;
}

bool DesignDocument::saveAs(const QString &path, QString *error)
{
    if (!shop::report::saveTemplate(m_report, path, error))
        return false;
    // filePathChanged is emitted only when the path really changes; saving again to the same file
    // sends no notice.
    if (path != m_filePath) {
        m_filePath = path;
        emit filePathChanged(path);
    }
    m_undo.setClean();
    return true;
}

QRectF DesignDocument::objectRectMm(int page, int index) const
{
    // at() checks its index only in debug builds; callers must pass a page and object that exist.
    const Page &p = m_report.pages.at(page);
    return p.objectRectMm(p.objects.at(index));
}

QRectF DesignDocument::geometryFromMm(int page, const QRectF &mm) const
{
    using shop::report::fromMillimetres;
    const Page &p = m_report.pages.at(page);
    const QMarginsF m = p.marginsMm();
    // Geometry is stored relative to the page's margins. The left and top margins are taken off x
    // and y before conversion; width and height need no offset.
    auto unit = [&](double v) {
        const double u = fromMillimetres(p.unit, roundMm(v));
        // Twips pages keep whole twips, as their designs were drawn.
        return p.unit == shop::report::Unit::Twips ? std::round(u) : u;
    };
    return {unit(mm.x() - m.left()), unit(mm.y() - m.top()), unit(mm.width()), unit(mm.height())};
}

void DesignDocument::changeObject(int page, int index, const TextObject &after, EditKind kind, const QString &title)
{
    // before is a reference into the report. The command copies it when constructed, before push
    // runs redo and overwrites the object.
    const TextObject &before = object(page, index);
    if (before == after)
        return;
    // With no title given, the step is named after the object, as in "Change Memo1".
    m_undo.push(new ChangeObjectCommand(this, page, index, before, after, kind,
                                        title.isEmpty() ? tr("Change %1").arg(after.name) : title));
}

void DesignDocument::setObjectRectsMm(int page, const QList<QPair<int, QRectF>> &rects, const QString &title)
{
    QList<QPair<int, TextObject>> changes;
    // Only the objects whose geometry actually changes are collected, so a move that snaps back to
    // the same place adds no undo step.
    for (const auto &[index, mm] : rects) {
        TextObject o = object(page, index);
        o.geometry = geometryFromMm(page, mm);
        if (!(o == object(page, index)))
            changes.append({index, o});
    }
    if (changes.isEmpty())
        return;
    // A single change goes on the stack alone. Several are wrapped in a macro so that one undo
    // takes back the whole move.
    if (changes.size() == 1) {
        m_undo.push(new ChangeObjectCommand(this, page, changes.first().first, object(page, changes.first().first),
                                            changes.first().second, EditKind::Other, title));
        return;
    }
    m_undo.beginMacro(title);
    for (const auto &[index, o] : changes)
        m_undo.push(new ChangeObjectCommand(this, page, index, object(page, index), o, EditKind::Other, title));
    m_undo.endMacro();
}

int DesignDocument::addObject(int page, const TextObject &o)
{
    // New objects are appended, so the index returned is the old object count.
    const int index = int(m_report.pages.at(page).objects.size());
    // The parent command carries the title and runs its one child on push.
    auto *cmd = new QUndoCommand(tr("Add %1").arg(o.name));
    new ObjectPresenceCommand(this, page, index, o, true, cmd);
    m_undo.push(cmd);
    return index;
}

void DesignDocument::removeObjects(int page, QList<int> indices)
{
    if (indices.isEmpty())
        return;
    // Sorting and removing duplicates keeps an index from being removed twice. For example, {3, 1,
    // 3} becomes {1, 3}, and the removals run for 3, then for 1.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    auto *cmd = new QUndoCommand(indices.size() == 1 ? tr("Delete %1").arg(object(page, indices.first()).name)
                                                     : tr("Delete %n objects", nullptr, int(indices.size())));
    // From the last to the first, so each index is still the object's own
    // when its removal runs; undo puts them back first to last.
    for (auto it = indices.crbegin(); it != indices.crend(); ++it)
        new ObjectPresenceCommand(this, page, *it, object(page, *it), false, cmd);
    m_undo.push(cmd);
}

void DesignDocument::changePageSettings(int page, const Page &settings)
{
    Page before = m_report.pages.at(page);
    // The current objects are copied into after so that the comparison looks at the settings
    // alone; a dialog's copy with stale objects still counts as unchanged.
    Page after = settings;
    after.objects = before.objects;
    if (before == after)
        return;
    // Both copies are stripped of objects because setPageSettingsDirect keeps the live objects;
    // undo therefore never rolls back object edits.
    before.objects.clear();
    after.objects.clear();
    m_undo.push(new PageSettingsCommand(this, page, before, after));
}

int DesignDocument::addPage(const Page &p)
{
    // Pages are appended, so the new index equals the old page count.
    const int index = pageCount();
    m_undo.push(new PagePresenceCommand(this, index, p, true, tr("Add page")));
    return index;
}

void DesignDocument::removePage(int page)
{
    if (pageCount() <= 1)
        return;  // a report without pages prints nothing and cannot be designed
    m_undo.push(new PagePresenceCommand(this, page, m_report.pages.at(page), false, tr("Delete page")));
}

QString DesignDocument::uniqueObjectName(const QString &base) const
{
    // Returns the first free number, not the one after the highest: with only "Memo2" present,
    // "Memo1" is returned. The loop ends because the report holds finitely many names.
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!m_report.object(name))
            return name;
    }
}

Page DesignDocument::newPage(const QString &name)
{
    Page p;
    p.name = name;
    p.unit = shop::report::Unit::Millimetres;
    p.paperSize = QSizeF(210, 297);
    p.paperSizeId = 9;
    p.orientation = QPageLayout::Portrait;
    p.margins = QMarginsF(10, 10, 10, 10);
    p.dataMode = shop::report::DataMode::Once;
    return p;
}

TextObject DesignDocument::newTextObject(const QString &name, const QRectF &geometry)
{
    TextObject o;
    o.name = name;
    o.geometry = geometry;
    o.font.family = QStringLiteral("Arial");
    // 13 pixels at 96 per inch is 13 * 72 / 96 = 9.75 points.
    o.font.pointSize = 13 * 72.0 / 96.0;  // 13 px
    return o;
}

void DesignDocument::setObjectDirect(int page, int index, const TextObject &o)
{
    m_report.pages[page].objects[index] = o;
    emit objectChanged(page, index);
    emit changed();
}

void DesignDocument::insertObjectDirect(int page, int index, const TextObject &o)
{
    m_report.pages[page].objects.insert(index, o);
    emit objectsChanged(page);
    emit changed();
}

void DesignDocument::removeObjectDirect(int page, int index)
{
    m_report.pages[page].objects.removeAt(index);
    emit objectsChanged(page);
    emit changed();
}

void DesignDocument::setPageSettingsDirect(int page, const Page &settings)
{
    Page &p = m_report.pages[page];
    // The objects are saved and put back, so a settings value carrying no objects, as the undo
    // commands store it, leaves the page's content untouched.
    const QList<TextObject> objects = p.objects;
    p = settings;
    p.objects = objects;
    emit pageSettingsChanged(page);
    emit changed();
}

void DesignDocument::insertPageDirect(int index, const Page &p)
{
    m_report.pages.insert(index, p);
    emit pagesChanged();
    emit changed();
}

void DesignDocument::removePageDirect(int index)
{
    // Other pages' indices shift down by one; listeners rebuild from pagesChanged.
    m_report.pages.removeAt(index);
    emit pagesChanged();
    emit changed();
}

} // namespace tagprinter::designer
