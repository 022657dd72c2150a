/*
 * Builds the side panel that shows and edits one text object: its name with an inline problem
 * label, four millimetre boxes for its place and size, a text editor that can be bound to a
 * data-set field or have field references inserted, and the font, alignment and direction
 * controls. Every user change goes through edit(), which copies the object from the document,
 * changes the copy and hands the whole object to DesignDocument::changeObject with an edit kind
 * and an undo title. The document's objectChanged and pageSettingsChanged signals call refresh(),
 * which writes the object back into the widgets, so undo and redo show in the panel too. While
 * refresh() fills the widgets, m_refreshing makes the change signals those widgets fire fall
 * through edit() without creating new edits. setObject() chooses the object by page and index, and
 * -1 leaves every control disabled.
 */
#include "propertypanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextOption>
#include <QVBoxLayout>

namespace tagprinter::designer {

using shop::report::Direction;
using shop::report::HAlign;
using shop::report::TextObject;

namespace {

// Shared by the four geometry boxes: the range allows an object to lie partly left of or above the
// margins' corner. With keyboard tracking off, valueChanged fires only when typing is finished or
// an arrow steps the value, so typing "12.5" makes one geometry edit rather than one per digit.
QDoubleSpinBox *mmBox(QWidget *parent)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setRange(-1000, 2000);
    b->setDecimals(2);
    b->setSingleStep(1.0);
    b->setSuffix(QStringLiteral(" mm"));
    b->setKeyboardTracking(false);
    b->setAlignment(Qt::AlignRight);
    return b;
}

// Formats a reference the way the templates write it, e.g. data set frxDBDataset1 and field
// TedadKol give [frxDBDataset1."TedadKol"], the text the tests expect after an insertion.
QString fieldReference(const QString &dataSet, const QString &field)
{
    return QStringLiteral("[%1.\"%2\"]").arg(dataSet, field);
}

} // namespace

PropertyPanel::PropertyPanel(DesignDocument *doc, QWidget *parent) : QWidget(parent), m_doc(doc)
{
    auto *layout = new QVBoxLayout(this);

    auto *objectBox = new QGroupBox(tr("Object"), this);
    auto *form = new QFormLayout(objectBox);
    m_name = new QLineEdit(objectBox);
    m_name->setObjectName(QStringLiteral("nameEdit"));
    form->addRow(tr("Name"), m_name);
    m_nameProblem = new QLabel(objectBox);
    m_nameProblem->setStyleSheet(QStringLiteral("color: #b00020"));
    m_nameProblem->setWordWrap(true);
    m_nameProblem->hide();
    form->addRow(QString(), m_nameProblem);

    // Box i goes to row i / 2, label column (i % 2) * 2 and box column one to the right: Left and
    // Top share row 0, Width and Height share row 1.
    auto *grid = new QGridLayout;
    const QString labels[4] = {tr("Left"), tr("Top"), tr("Width"), tr("Height")};
    for (int i = 0; i < 4; ++i) {
        m_geometry[i] = mmBox(objectBox);
        m_geometry[i]->setObjectName(QStringLiteral("geometry%1").arg(i));
        // Width and height never drop below 0.5 mm here, while left and top keep the negative
        // minimum from mmBox.
        if (i >= 2)
            m_geometry[i]->setMinimum(0.5);
        grid->addWidget(new QLabel(labels[i], objectBox), i / 2, (i % 2) * 2);
        grid->addWidget(m_geometry[i], i / 2, (i % 2) * 2 + 1);
        // Any one box rebuilds the whole rectangle from all four values. The boxes count from the
        // margins' top-left corner, so the margins are added back first: with a left margin of 5
        // and Left showing 50, the rectangle in page millimetres starts at 55. geometryFromMm then
        // converts that into the object's stored geometry.
        connect(m_geometry[i], &QDoubleSpinBox::valueChanged, this, [this](double) {
            edit(EditKind::Geometry, [this](TextObject &o) {
                const QMarginsF m = m_doc->page(m_page).marginsMm();
                const QRectF mm(m_geometry[0]->value() + m.left(), m_geometry[1]->value() + m.top(),
                                m_geometry[2]->value(), m_geometry[3]->value());
                o.geometry = m_doc->geometryFromMm(m_page, mm);
            }, tr("Move"));
        });
    }
    form->addRow(grid);
    layout->addWidget(objectBox);

    auto *textBox = new QGroupBox(tr("Text"), this);
    auto *textLayout = new QVBoxLayout(textBox);
    auto *fieldRow = new QFormLayout;
    m_dataField = new QComboBox(textBox);
    m_dataField->setObjectName(QStringLiteral("dataFieldBox"));
    fieldRow->addRow(tr("Shows field"), m_dataField);
    textLayout->addLayout(fieldRow);
    m_text = new QPlainTextEdit(textBox);
    m_text->setObjectName(QStringLiteral("textEdit"));
    m_text->setTabChangesFocus(true);
    m_text->setMinimumHeight(70);
    textLayout->addWidget(m_text);
    auto *insertRow = new QHBoxLayout;
    m_insertField = new QComboBox(textBox);
    m_insertField->setObjectName(QStringLiteral("insertFieldBox"));
    m_insertButton = new QPushButton(tr("Insert field"), textBox);
    m_insertButton->setObjectName(QStringLiteral("insertFieldButton"));
    insertRow->addWidget(m_insertField, 1);
    insertRow->addWidget(m_insertButton);
    textLayout->addLayout(insertRow);
    layout->addWidget(textBox);

    // Both field combos are filled once, from the data set the panel was built with. The binding
    // combo has an extra first entry whose data is empty and means unbound. With no fields at all,
    // the insert combo stays empty and refresh keeps its button disabled.
    const QStringList fields = m_doc->data().fields();
    m_dataField->addItem(tr("(none: the text below)"), QString());
    for (const QString &f : fields) {
        m_dataField->addItem(f, f);
        m_insertField->addItem(f, f);
    }

    auto *fontBox = new QGroupBox(tr("Font"), this);
    auto *fontForm = new QFormLayout(fontBox);
    m_font = new QComboBox(fontBox);
    m_font->setObjectName(QStringLiteral("fontBox"));
    // Editable so that a face this machine lacks can still be typed; NoInsert keeps typed names
    // out of the list.
    m_font->setEditable(true);
    m_font->setInsertPolicy(QComboBox::NoInsert);
    // The faces the shop's labels name come first, whether or not this
    // machine has them under that name (the engine substitutes them).
    QStringList families{QStringLiteral("Arial"), QStringLiteral("B Titr"), QStringLiteral("B Yekan"),
                         QStringLiteral("Tahoma")};
    // Installed families follow the fixed ones, minus any already listed (compared without case)
    // and the system's private families.
    for (const QString &f : QFontDatabase::families())
        if (!families.contains(f, Qt::CaseInsensitive) && !QFontDatabase::isPrivateFamily(f))
            families << f;
    m_font->addItems(families);
    fontForm->addRow(tr("Face"), m_font);
    auto *sizeRow = new QHBoxLayout;
    m_fontSize = new QDoubleSpinBox(fontBox);
    m_fontSize->setObjectName(QStringLiteral("fontSizeBox"));
    m_fontSize->setRange(1, 400);
    m_fontSize->setDecimals(2);
    m_fontSize->setSuffix(QStringLiteral(" pt"));
    m_fontSize->setKeyboardTracking(false);
    // Shows the point size in pixels at 96 per inch, written by refresh().
    m_fontPixels = new QLabel(fontBox);
    sizeRow->addWidget(m_fontSize, 1);
    sizeRow->addWidget(m_fontPixels);
    fontForm->addRow(tr("Size"), sizeRow);
    m_bold = new QCheckBox(tr("Bold"), fontBox);
    m_bold->setObjectName(QStringLiteral("boldBox"));
    fontForm->addRow(QString(), m_bold);
    m_align = new QComboBox(fontBox);
    m_align->setObjectName(QStringLiteral("alignBox"));
    // Each entry's data is the enum value, so refresh() selects with findData and the handlers
    // cast the data back.
    m_align->addItem(tr("Left"), int(HAlign::Left));
    m_align->addItem(tr("Centre"), int(HAlign::Centre));
    m_align->addItem(tr("Right"), int(HAlign::Right));
    fontForm->addRow(tr("Alignment"), m_align);
    m_direction = new QComboBox(fontBox);
    m_direction->setObjectName(QStringLiteral("directionBox"));
    m_direction->addItem(tr("By the first letter"), int(Direction::Auto));
    m_direction->addItem(tr("Left to right"), int(Direction::LeftToRight));
    m_direction->addItem(tr("Right to left"), int(Direction::RightToLeft));
    fontForm->addRow(tr("Direction"), m_direction);
    layout->addWidget(fontBox);
    layout->addStretch(1);

    // Text boxes keep no undo history of their own: every letter is already
    // an edit of the document, and Ctrl+Z must undo there, in order with
    // the moves and the other edits.
    m_text->setUndoRedoEnabled(false);
    // The filter goes on each widget that edits text (for the font combo, on its line edit),
    // because each would otherwise claim Ctrl+Z for its own undo.
    m_text->installEventFilter(this);
    m_name->installEventFilter(this);
    m_font->lineEdit()->installEventFilter(this);

    // A name is checked only once editing finishes, so a half-typed name is never rejected for
    // clashing with another object.
    connect(m_name, &QLineEdit::editingFinished, this, &PropertyPanel::commitName);
    // The document receives the whole text at each change. The kind and title tell a field
    // insertion, made while m_insertingField is set, apart from typing.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_text->toPlainText();
        edit(m_insertingField ? EditKind::Other : EditKind::Text, [&](TextObject &o) { o.text = text; },
             m_insertingField ? tr("Insert field") : tr("Edit text"));
        // Runs after the edit so that it reads the new text from the document; with Auto direction
        // the result depends on the text's first letters.
        updateTextDirection();
    });
    // activated fires only on a user's choice and not when refresh() calls setCurrentIndex, so
    // showing an object never rebinds it. Choosing the unbound entry clears the field and data set
    // but leaves the text as it was.
    connect(m_dataField, &QComboBox::activated, this, [this](int i) {
        const QString field = m_dataField->itemData(i).toString();
        edit(EditKind::Other, [&](TextObject &o) {
            o.dataField = field;
            o.dataSet = field.isEmpty() ? QString() : m_doc->report().dataSetName;
            // The text says what the box shows, as the shop's templates have it.
            if (!field.isEmpty())
                o.text = fieldReference(o.dataSet, field);
        }, tr("Bind field"));
    });
    connect(m_insertButton, &QPushButton::clicked, this, &PropertyPanel::insertField);
    // A face is taken when chosen or typed out, not at every letter typed.
    auto takeFace = [this] {
        const QString family = m_font->currentText().trimmed();
        if (!family.isEmpty())
            edit(EditKind::Font, [&](TextObject &o) { o.font.family = family; }, tr("Font face"));
    };
    connect(m_font, &QComboBox::textActivated, this, takeFace);
    connect(m_font->lineEdit(), &QLineEdit::editingFinished, this, takeFace);
    // Because keyboard tracking is off, a typed size becomes one edit when it is finished, and
    // each arrow step becomes one edit.
    connect(m_fontSize, &QDoubleSpinBox::valueChanged, this, [this](double pt) {
        edit(EditKind::Font, [&](TextObject &o) { o.font.pointSize = pt; }, tr("Font size"));
    });
    // toggled also fires when refresh() calls setChecked with a different value; m_refreshing
    // turns that into a no-op in edit().
    connect(m_bold, &QCheckBox::toggled, this, [this](bool on) {
        edit(EditKind::Other, [&](TextObject &o) { o.font.bold = on; }, on ? tr("Bold") : tr("Not bold"));
    });
    connect(m_align, &QComboBox::activated, this, [this](int i) {
        const auto a = HAlign(m_align->itemData(i).toInt());
        edit(EditKind::Other, [&](TextObject &o) { o.hAlign = a; }, tr("Alignment"));
    });
    connect(m_direction, &QComboBox::activated, this, [this](int i) {
        const auto d = Direction(m_direction->itemData(i).toInt());
        edit(EditKind::Other, [&](TextObject &o) { o.direction = d; }, tr("Direction"));
    });

    // Only the shown object's changes matter here; changes to others leave the panel as it is.
    connect(m_doc, &DesignDocument::objectChanged, this, [this](int page, int index) {
        if (page == m_page && index == m_index)
            refresh();
    });
    // Page settings are followed because the geometry boxes count from the margins, so new margins
    // change the numbers shown.
    connect(m_doc, &DesignDocument::pageSettingsChanged, this, [this](int page) {
        if (page == m_page)
            refresh();
    });
    // Starts with no object, which disables every control until setObject chooses one.
    setObject(-1, -1);
}

// A text widget accepts ShortcutOverride for Ctrl+Z and Ctrl+Y to keep those keys for itself.
// Ignoring the event and returning true hides it from the widget, so the key goes on as a
// shortcut.
bool PropertyPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            // Left unaccepted, the key reaches the window's Undo and Redo.
            event->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A page or index out of range becomes -1 for both, so refresh() shows nothing. A name problem
// left from the previous object is hidden.
void PropertyPanel::setObject(int page, int index)
{
    const bool valid = page >= 0 && page < m_doc->pageCount() && index >= 0
                    && index < m_doc->page(page).objects.size();
    m_page = valid ? page : -1;
    m_index = valid ? index : -1;
    m_nameProblem->hide();
    refresh();
}

void PropertyPanel::refresh()
{
    m_refreshing = true;
    const bool valid = m_index >= 0;
    // Every child is switched together except the problem label. The text controls are narrowed
    // again further down for bound objects, so this blanket step must come first.
    for (QWidget *w : findChildren<QWidget *>())
        if (w != m_nameProblem)
            w->setEnabled(valid);
    if (!valid) {
        // With no object, only the name, text and geometry are cleared; the combos and font boxes
        // keep their last values, disabled.
        m_name->clear();
        m_text->clear();
        for (auto *b : m_geometry)
            b->setValue(0);
        m_refreshing = false;
        return;
    }
    const TextObject &o = m_doc->object(m_page, m_index);
    // The name is left alone only when its editor has focus and already shows it, which keeps the
    // cursor in place; a rename through undo changes the text and is still shown.
    if (!m_name->hasFocus() || m_name->text() != o.name)
        m_name->setText(o.name);
    const QMarginsF m = m_doc->page(m_page).marginsMm();
    // The inverse of the geometry handler: a rectangle at 55 mm with a left margin of 5 shows Left
    // as 50.
    const QRectF r = m_doc->objectRectMm(m_page, m_index).translated(-m.left(), -m.top());
    const double values[4] = {r.x(), r.y(), r.width(), r.height()};
    for (int i = 0; i < 4; ++i)
        m_geometry[i]->setValue(values[i]);

    // MatchFixedString compares as strings without case, and an unbound object's empty field finds
    // the first entry.
    const int fieldIndex = m_dataField->findData(o.dataField, Qt::UserRole, Qt::MatchFixedString);
    if (fieldIndex < 0 && o.isDataField()) {
        // A field the data set lacks still shows what the template binds.
        m_dataField->addItem(o.dataField, o.dataField);
        m_dataField->setCurrentIndex(m_dataField->count() - 1);
    } else {
        m_dataField->setCurrentIndex(qMax(0, fieldIndex));
    }
    // Typing replaces the text in the document; setting it back here would
    // move the cursor to the start under the typist's fingers.
    if (m_text->toPlainText() != o.text)
        m_text->setPlainText(o.text);
    // A bound object's text comes from its binding, so it is read-only and field insertion is
    // turned off.
    m_text->setReadOnly(o.isDataField());
    m_insertButton->setEnabled(!o.isDataField() && m_insertField->count() > 0);
    m_insertField->setEnabled(!o.isDataField());
    updateTextDirection();

    if (m_font->currentText() != o.font.family) {
        const int fi = m_font->findText(o.font.family, Qt::MatchFixedString);
        if (fi >= 0)
            m_font->setCurrentIndex(fi);
        else
            m_font->setEditText(o.font.family);
    }
    m_fontSize->setValue(o.font.pointSize);
    // Points to pixels at 96 per inch: 20.25 pt gives 27 px. The C locale keeps the decimal point
    // a dot, and 'g' with 4 allows four significant digits.
    m_fontPixels->setText(tr("%1 px").arg(QLocale::c().toString(o.font.pointSize * 96.0 / 72.0, 'g', 4)));
    m_bold->setChecked(o.font.bold);
    // An enum value with no entry makes findData return -1, which leaves the combo with no
    // selection.
    m_align->setCurrentIndex(m_align->findData(int(o.hAlign)));
    m_direction->setCurrentIndex(m_direction->findData(int(o.direction)));
    m_refreshing = false;
}

// Works on a copy: change() edits a local TextObject and the document receives the whole object,
// so the panel never touches the document's objects directly. Nothing happens while the panel is
// refreshing or shows no object.
void PropertyPanel::edit(EditKind kind, const std::function<void(TextObject &)> &change, const QString &title)
{
    if (m_refreshing || m_index < 0)
        return;
    TextObject o = m_doc->object(m_page, m_index);
    change(o);
    m_doc->changeObject(m_page, m_index, o, kind, title);
}

void PropertyPanel::commitName()
{
    if (m_refreshing || m_index < 0)
        return;
    // Surrounding spaces are dropped before the checks and the rename.
    const QString name = m_name->text().trimmed();
    const TextObject &o = m_doc->object(m_page, m_index);
    QString problem;
    if (name.isEmpty())
        problem = tr("An object needs a name.");
    else if (const TextObject *other = m_doc->report().object(name); other && other != &o)
        problem = tr("Another object is already called \"%1\".").arg(name);
    m_nameProblem->setText(problem);
    m_nameProblem->setVisible(!problem.isEmpty());
    if (!problem.isEmpty()) {
        // A refused name puts the current name back in the editor and leaves the document
        // untouched.
        m_name->setText(o.name);
        return;
    }
    // The title uses the name before the change, e.g. "Rename Memo2".
    edit(EditKind::Name, [&](TextObject &t) { t.name = name; }, tr("Rename %1").arg(o.name));
}

void PropertyPanel::insertField()
{
    // Nothing happens when the insert combo is empty (no data) or no object is shown.
    const QString field = m_insertField->currentData().toString();
    if (field.isEmpty() || m_index < 0)
        return;
    // A step of its own, apart from the typing around it.
    m_insertingField = true;
    // insertPlainText replaces any selection and emits textChanged at once, inside this call, so
    // the flag must already be set and is cleared right after.
    m_text->insertPlainText(fieldReference(m_doc->report().dataSetName, field));
    m_insertingField = false;
    // Focus goes back to the text so typing goes on after the inserted reference.
    m_text->setFocus();
}

// Chooses right to left when the object is set to it, or when it is on Auto and its text reads
// right to left; everything else is edited left to right.
void PropertyPanel::updateTextDirection()
{
    if (m_index < 0)
        return;
    const TextObject &o = m_doc->object(m_page, m_index);
    // Edit the text in the direction it prints in, so the cursor and the
    // Persian letters run the way the label will show them.
    Qt::LayoutDirection dir = Qt::LeftToRight;
    if (o.direction == Direction::RightToLeft
        || (o.direction == Direction::Auto && o.text.isRightToLeft()))
        dir = Qt::RightToLeft;
    QTextOption opt = m_text->document()->defaultTextOption();
    // The options are written only when the direction changes, not at every letter typed.
    if (opt.textDirection() != dir) {
        opt.setTextDirection(dir);
        // AlignAbsolute makes left and right mean the sides of the screen whatever the direction,
        // so right-to-left text starts at the right edge.
        opt.setAlignment((dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
        m_text->document()->setDefaultTextOption(opt);
        // The widget's own direction is set as well, so the cursor keys follow the text.
        m_text->setLayoutDirection(dir);
    }
}

} // namespace tagprinter::designer
