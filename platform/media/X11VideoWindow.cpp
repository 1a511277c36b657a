#include "media/X11VideoWindow.h"

#include "base/Log.h"
#include "media/VideoOverlay.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QWindow>
#include <private/qwidget_p.h>
#include <qpa/qplatformwindow.h>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

namespace {

// Whether the visual draws 32-bit pixels laid out as a Format_RGB32 image in memory: blue, green,
// red and a spare byte, least significant first.
bool takesRgb32(xcb_connection_t* connection, xcb_visualid_t visual, quint8 depth)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || (depth != 24 && depth != 32))
        return false;
    bool thirtyTwoBits = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
        if (formats.data->depth == depth)
            thirtyTwoBits = formats.data->bits_per_pixel == 32;
    if (!thirtyTwoBits)
        return false;
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths))
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
                if (visuals.data->visual_id == visual)
                    return visuals.data->red_mask == 0xff0000 && visuals.data->green_mask == 0xff00
                        && visuals.data->blue_mask == 0xff;
    return false;
}

// Set once the X server has failed to read a window's shared memory: the server cannot read this
// program's memory (a display on another machine, or the program in another IPC namespace), so no
// later video window tries it either.
bool serverCannotReadOurMemory = false;

}  // namespace

std::unique_ptr<X11VideoWindow> X11VideoWindow::create(QWidget* surface, std::function<bool()> shownInPictures)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!shm || !shm->present || serverCannotReadOurMemory)
        return nullptr;
    std::unique_ptr<X11VideoWindow> window(new X11VideoWindow(surface, connection, std::move(shownInPictures)));
    if (!window->setUp())
        return nullptr;
    return window;
}

X11VideoWindow::X11VideoWindow(QWidget* surface, xcb_connection_t* connection, std::function<bool()> shownInPictures)
    : QWidget(surface)
    , m_surface(surface)
    , m_connection(connection)
    , m_shownInPictures(std::move(shownInPictures))
{
    setObjectName(QStringLiteral("videoWindow"));
    // A window of its own on the server, without making the surface's ancestors native too.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(surface->rect());
    hide();
}

X11VideoWindow::~X11VideoWindow()
{
    freePictures();
    if (m_gc)
        xcb_free_gc(m_connection, m_gc);
    xcb_flush(m_connection);
}

bool X11VideoWindow::setUp()
{
    const xcb_window_t window = xcb_window_t(winId());
    if (!window || !windowHandle())
        return false;
    windowHandle()->setFlag(Qt::WindowTransparentForInput, true);
    windowHandle()->installEventFilter(this);
    // Once, when made: the window's depth and visual.
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
    const bool usable = geometry && attributes && takesRgb32(m_connection, attributes->visual, geometry->depth);
    if (geometry)
        m_depth = geometry->depth;
    std::free(geometry);
    std::free(attributes);
    return usable;
}

bool X11VideoWindow::makePictures(QSize size)
{
    freePictures();
    m_size = size;
    const qsizetype stride = qsizetype(size.width()) * 4;
    for (Picture& picture : m_pictures) {
        const int id = shmget(IPC_PRIVATE, size_t(stride * size.height()), IPC_CREAT | 0600);
        if (id < 0)
            return false;
        void* data = shmat(id, nullptr, 0);
        const xcb_shm_seg_t segment = xcb_generate_id(m_connection);
        xcb_generic_error_t* error =
            data == reinterpret_cast<void*>(-1) ? nullptr
                                                : xcb_request_check(m_connection, xcb_shm_attach_checked(m_connection, segment, quint32(id), 0));
        // Freed by the system once both sides have let it go.
        shmctl(id, IPC_RMID, nullptr);
        if (data == reinterpret_cast<void*>(-1))
            return false;
        if (error) {
            std::free(error);
            shmdt(data);
            return false;
        }
        picture.segment = segment;
        picture.data = static_cast<uchar*>(data);
        picture.image = QImage(picture.data, size.width(), size.height(), stride, QImage::Format_RGB32);
    }
    return true;
}

void X11VideoWindow::freePictures()
{
    for (Picture& picture : m_pictures) {
        if (!picture.data)
            continue;
        waitUntilRead(picture);
        picture.image = QImage();
        xcb_shm_detach(m_connection, picture.segment);
        shmdt(picture.data);
        picture = Picture();
    }
    m_size = QSize();
    m_shown = -1;
}

void X11VideoWindow::waitUntilRead(Picture& picture)
{
    if (!picture.fenced)
        return;
    // Put two frames ago: the answer is normally there already.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus_cookie_t{picture.fence}, nullptr));
    picture.fenced = false;
}

void X11VideoWindow::put(Picture& picture)
{
    const xcb_window_t window = xcb_window_t(winId());
    if (window != m_gcWindow) {
        if (m_gc)
            xcb_free_gc(m_connection, m_gc);
        m_gc = xcb_generate_id(m_connection);
        const quint32 noExposures = 0;
        xcb_create_gc(m_connection, m_gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        m_gcWindow = window;
    }
    const auto width = quint16(m_size.width());
    const auto height = quint16(m_size.height());
    xcb_shm_put_image(m_connection, window, m_gc, width, height, 0, 0, width, height, 0, 0, m_depth,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, picture.segment, 0);
    picture.fence = xcb_get_input_focus(m_connection).sequence;
    picture.fenced = true;
    xcb_flush(m_connection);
}

bool X11VideoWindow::present(const QImage& frame, const VideoOverlay& overlay)
{
    if (m_failed)
        return false;
    const QSize size = (QSizeF(m_surface->size()) * m_surface->devicePixelRatioF()).toSize();
    if (size.isEmpty())
        return false;
    if (size != m_size && !makePictures(size)) {
        // From now on the window paints this video's frames, and no video tries the memory again.
        freePictures();
        m_failed = true;
        serverCannotReadOurMemory = true;
        yLog() << "video: the X server cannot read this program's shared memory; the window paints the frames";
        return false;
    }
    placeOver(size);
    // The surface may have been resized or moved since (Qt does not resize this child with it).
    if (geometry() != m_surface->rect())
        keepOverSurface();
    Picture& picture = m_pictures[size_t(m_next)];
    waitUntilRead(picture);
    {
        QPainter painter(&picture.image);
        overlay.draw(painter, frame, QPoint());
    }
    m_frame = frame;
    if (isHidden())
        show();
    put(picture);
    m_shown = m_next;
    m_next = (m_next + 1) % int(m_pictures.size());
    return true;
}

void X11VideoWindow::placeOver(QSize pixels)
{
    // Qt keeps a child window's place and size in points and takes them to pixels only when they
    // change in points: after a change of the window's scale (maximized, full screen) the window
    // would keep its old pixels, and after a move of an ancestor without a window of its own
    // (the canvas centred anew, say) its old place. Here both follow the surface, in pixels.
    QWidget* parent = nativeParentWidget();
    QPlatformWindow* native = windowHandle() ? windowHandle()->handle() : nullptr;
    if (!parent || !native)
        return;
    const QPointF at = QPointF(m_surface->mapTo(parent, QPoint())) * m_surface->devicePixelRatioF();
    const QRect wanted(at.toPoint(), pixels);
    if (native->geometry() != wanted)
        native->setGeometry(wanted);
}

void X11VideoWindow::keepOverSurface()
{
    // Qt moves this widget to where the server has its window, taken back to points (as the window
    // moved, or as an answer about a place it had before the surface changed parents), which is off
    // the surface's rectangle by the rounding or more. Its place on the server is placeOver's to
    // keep; to Qt it lies over the surface, where it paints.
    QWidgetPrivate::get(this)->data.crect = m_surface->rect();
}

void X11VideoWindow::moveEvent(QMoveEvent*)
{
    keepOverSurface();
}

void X11VideoWindow::resizeEvent(QResizeEvent*)
{
    keepOverSurface();
}

void X11VideoWindow::stop()
{
    hide();
    m_frame = QImage();
}

void X11VideoWindow::paintEvent(QPaintEvent*)
{
    // Painted by Qt only into a picture taken of the widgets (on the screen the X server shows
    // the window's own pictures).
    if (m_frame.isNull() || !QWidgetPrivate::get(this)->redirected(nullptr) || (m_shownInPictures && !m_shownInPictures()))
        return;
    QPainter painter(this);
    painter.drawImage(rect(), m_frame);
}


bool X11VideoWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Shown again by the server (mapped, or uncovered): it holds nothing until a picture comes.
    if (event->type() == QEvent::Expose && watched == windowHandle() && m_shown >= 0 && isVisible())
        put(m_pictures[size_t(m_shown)]);
    return QWidget::eventFilter(watched, event);
}
