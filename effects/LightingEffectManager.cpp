/*
 * Joins the table, the editor sheet and the effect store. Opening the sheet fills the controller
 * from the selected record or with defaults, and OK reads a whole record back from the controller
 * and writes it to the store. Between those two steps m_effectBeingEdited carries the decision:
 * when it holds a record, OK replaces that one, and when it is empty, OK adds a new one. Row
 * numbers from the table index the store's list directly, so both must keep the same order.
 */
#include "effects/LightingEffectManager.h"

#include "effects/EffectRecord.h"
#include "effects/EffectStore.h"
#include "effects/EffectsTableModel.h"
#include "effects/LightingEffectController.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

LightingEffectManager::LightingEffectManager(UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_store(std::make_unique<EffectStore>(defaults))
{
    // The window must exist before m_alerts is given its pointer on the next line.
    buildWindow();
    m_alerts.setWindow(m_mainWindow.get());
}

// Defined here because the header only forward-declares EffectStore and QWidget, and destroying
// their unique_ptr members needs the complete types.
LightingEffectManager::~LightingEffectManager() = default;

void LightingEffectManager::buildWindow()
{
    m_mainWindow = std::make_unique<QWidget>();
    m_mainWindow->setWindowTitle(u"Effects"_s);
    m_mainWindow->resize(320, 360);

    // The model, the view and the dialog are children of the main window, which deletes them; the
    // raw member pointers own nothing.
    m_model = new EffectsTableModel(m_defaults, m_mainWindow.get());
    m_tableView = new QTableView(m_mainWindow.get());
    m_tableView->setModel(m_model);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    // With in-place editing off, a double click is left to open the sheet.
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->verticalHeader()->hide();
    connect(m_tableView, &QTableView::doubleClicked, this, &LightingEffectManager::openPanel);

    auto *add = new QPushButton(u"Add"_s, m_mainWindow.get());
    auto *edit = new QPushButton(u"Edit"_s, m_mainWindow.get());
    auto *remove = new QPushButton(u"Delete"_s, m_mainWindow.get());
    connect(add, &QPushButton::clicked, this, &LightingEffectManager::addMenuItem);
    connect(edit, &QPushButton::clicked, this, &LightingEffectManager::openPanel);
    connect(remove, &QPushButton::clicked, this, &LightingEffectManager::deleteMenuItem);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    auto *column = new QVBoxLayout(m_mainWindow.get());
    column->addWidget(m_tableView, 1);
    column->addLayout(buttons);

    m_editorWindow = new QDialog(m_mainWindow.get());
    m_editorWindow->setWindowTitle(u"Effect"_s);
    // Blocks input to the effects window while the sheet is open, so the user can't change the
    // selection or delete the record under edit.
    m_editorWindow->setWindowModality(Qt::WindowModal);
    m_controller = new LightingEffectController(m_editorWindow);
    auto *sheetButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, m_editorWindow);
    connect(sheetButtons, &QDialogButtonBox::accepted, this, &LightingEffectManager::OKPanel);
    connect(sheetButtons, &QDialogButtonBox::rejected, this, &LightingEffectManager::cancelPanel);
    auto *sheet = new QVBoxLayout(m_editorWindow);
    sheet->addWidget(m_controller);
    sheet->addWidget(sheetButtons);
}

void LightingEffectManager::showEffects()
{
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

int LightingEffectManager::selectedRow() const
{
    const QModelIndexList rows = m_tableView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void LightingEffectManager::addMenuItem()
{
    // With no selection selectedRow() gives -1, which sends openPanel() down its new-effect
    // branch.
    m_tableView->clearSelection();
    openPanel();
}

void LightingEffectManager::openPanel()
{
    const int row = selectedRow();
    const QList<PlistDict> effects = m_store->effects();
    // The upper bound covers a table that is out of step with the store: row 3 of a list of 3
    // opens as a new effect instead of reading past the end.
    if (row < 0 || row >= effects.size()) {
        m_controller->implementDefaultSettings();
        m_effectBeingEdited.reset();
    } else {
        // The deep copy shares nothing with the stored record, so it still has the loaded values
        // when OKPanel() passes it as the record to replace.
        m_effectBeingEdited = effects.at(row).deepCopy();
        m_controller->implementDefaultsDictionary(*m_effectBeingEdited);
    }
    // Returns at once; the outcome arrives later through OKPanel() or cancelPanel().
    m_editorWindow->open();
}

void LightingEffectManager::endSheet()
{
    m_editorWindow->hide();
}

void LightingEffectManager::OKPanel()
{
    PlistDict record = m_controller->getArchivedEffect();
    if (record.string(EffectRecord::NameKey).isEmpty())
        record.insert(EffectRecord::NameKey, UntitledEffectName);
    endSheet();
    if (m_effectBeingEdited)
        m_store->replaceEffect(*m_effectBeingEdited, record);
    else
        m_store->addEffect(record);
}

void LightingEffectManager::cancelPanel()
{
    endSheet();
}

void LightingEffectManager::deleteMenuItem()
{
    const int row = selectedRow();
    const QList<PlistDict> effects = m_store->effects();
    if (row < 0 || row >= effects.size())
        return;
    const PlistDict selected = effects.at(row);
    AlertPresenter *alerts = m_alerts.get();
    if (!alerts)
        return;
    const int answer =
        alerts->runModalAlert(u"Delete effect"_s,
                              u"are you sure you want to remove the effect %1"_s.arg(selected.string(EffectRecord::NameKey)),
                              {u"OK"_s, u"Cancel"_s}, 1); // Return keeps it
    // OK is at position 0 in the button list, so any other answer keeps the effect.
    if (answer != 0)
        return;
    // Removal goes by content and not by row, so a list that shifts while the alert is up does not
    // redirect it.
    m_store->removeEffectsEqualTo(selected);
}

void LightingEffectManager::addEffect(const PlistDict &record)
{
    m_store->addEffect(record);
}

void LightingEffectManager::reloadTable()
{
    m_model->reload();
}

void LightingEffectManager::setColourPicker(WeakDelegate<ColourPickerInterface> picker)
{
    m_controller->setColourPicker(picker);
}

void LightingEffectManager::setPopover(WeakDelegate<PopoverInterface> popover)
{
    m_controller->setPopover(popover);
}
