/*
 * Keeps a tray icon and its context menu. The menu's first entry and a click on the icon both end
 * in showManualControlRequested(). The menus are made in the constructor and exist without a tray,
 * while the tray icon is made at the first show() that finds a tray and is reused afterwards.
 */
#include "app/StatusItem.h"

#include "foundation/Log.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QImageReader>
#include <QPixmap>
#include <QSystemTrayIcon>

using namespace Qt::StringLiterals;

// The image lives in a static library: register it before the first use. (The
// resource's init function is declared at file scope, so this one is too.)
static void initialiseResources()
{
    // The initialiser of a function-local static runs once, so later calls do not register the
    // resource again.
    static const bool initialised = [] {
        Q_INIT_RESOURCE(app);
        return true;
    }();
    Q_UNUSED(initialised);
}

namespace {

// The image at `side` × `side` pixels, every visible pixel in `tint`; null when the
// image cannot be read.
QPixmap tintedImage(const QString &path, int side, const QColor &tint)
{
    QImageReader reader(path);
    // Set on the reader, so that an SVG is rendered at the target size instead of being scaled as
    // a finished bitmap.
    reader.setScaledSize(QSize(side, side));
    QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    QPainter painter(&image);
    // SourceIn keeps the image's alpha and takes the colour from the fill: with an opaque tint, a
    // half-transparent pixel becomes half-transparent tint and a clear one stays clear.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

QString StatusItem::iconName()
{
    return u"lightbulb_trans_Template"_s;
}

QIcon StatusItem::templateIcon(const QColor &tint)
{
    initialiseResources();
    const QString path = u":/images/"_s + iconName() + u".svg"_s;
    QIcon icon;
    // The larger size is for screens with a device pixel ratio of 2. If either size fails, the
    // whole icon is given up and an empty one returned.
    for (const int side : {18, 36}) {
        const QPixmap pixmap = tintedImage(path, side, tint);
        if (pixmap.isNull()) {
            logLine(LogLevel::Error, u"the status item's image \"%1\" cannot be read"_s.arg(iconName()));
            return {};
        }
        icon.addPixmap(pixmap);
    }
    icon.setIsMask(true);
    return icon;
}

bool StatusItem::isTrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

StatusItem::StatusItem(QObject *parent)
    : QObject(parent)
    , m_menu(std::make_unique<QMenu>())
    , m_presetsMenu(std::make_unique<QMenu>(u"Presets"_s))
    , m_showAction(new QAction(u"Show manual control"_s, this))
{
    connect(m_showAction, &QAction::triggered, this, &StatusItem::showManualControlRequested);
    resetMenu();
}

StatusItem::~StatusItem()
{
    // The tray refers to the menu: let it go first.
    delete m_tray;
}

void StatusItem::resetMenu()
{
    // clear() deletes only actions that the menu itself owns. m_showAction belongs to this object
    // and the submenu's action to m_presetsMenu, so both survive and can be added again.
    m_menu->clear();
    m_menu->addAction(m_showAction);
    m_menu->addSeparator();
    m_menu->addMenu(m_presetsMenu.get());
    m_menu->addSeparator();
}

bool StatusItem::show()
{
    if (!isTrayAvailable()) {
        static bool logged = false;
        if (!logged) {
            logged = true;
            logLine(LogLevel::Error, u"no system tray: the status item is not shown; use the control window"_s);
        }
        return false;
    }
    if (!m_tray) {
        // The tint is read from the palette once, when the icon is made; later calls of show()
        // reuse that icon.
        m_tray = new QSystemTrayIcon(templateIcon(QGuiApplication::palette().color(QPalette::WindowText)), this);
        m_tray->setToolTip(QGuiApplication::applicationDisplayName());
        m_tray->setContextMenu(m_menu.get());
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // A right click (Context) opens the menu and a middle click is ignored, so neither
            // asks for the window.
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                Q_EMIT showManualControlRequested();
        });
    }
    m_tray->show();
    return true;
}

bool StatusItem::isShown() const
{
    return m_tray && m_tray->isVisible();
}
