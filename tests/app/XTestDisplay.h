#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <xcb/xcb.h>

// A virtual X display of the test's own (Xvfb, without a window manager), on which a program
// runs as on a desktop, and through which the test closes its windows as a user does with a
// window's close button: the window manager's close request (WM_DELETE_WINDOW).
class XTestDisplay
{
public:
    XTestDisplay()
    {
        // Xvfb picks a free display number and writes it to the descriptor named.
        m_server.start(QStringLiteral("Xvfb"),
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1024x768x24") });
        if (!m_server.waitForStarted(10000))
            return;
        const QDeadlineTimer guard(20000);
        while (!m_server.canReadLine() && !guard.hasExpired())
            m_server.waitForReadyRead(100);
        const QString strNumber = QString::fromLatin1(m_server.readLine()).trimmed();
        if (strNumber.isEmpty())
            return;
        m_strName = QStringLiteral(":") + strNumber;
        m_pConnection.reset(xcb_connect(m_strName.toLatin1().constData(), nullptr));
        if (xcb_connection_has_error(m_pConnection.get()))
            m_pConnection.reset();
    }
    ~XTestDisplay()
    {
        m_pConnection.reset();
        m_server.terminate();
        m_server.waitForFinished(10000);
    }
    XTestDisplay(const XTestDisplay &) = delete;
    XTestDisplay &operator=(const XTestDisplay &) = delete;

    // The display's name for DISPLAY; empty when the server did not start.
    [[nodiscard]] QString Name() const { return m_pConnection ? m_strName : QString(); }

    // Waits for a shown top-level window whose title starts with strTitle and asks it to close.
    // False when none appeared in time.
    [[nodiscard]] bool CloseWindow(const std::string &strTitle, int nTimeoutMs)
    {
        const QDeadlineTimer guard(nTimeoutMs);
        while (!guard.hasExpired()) {
            if (const xcb_window_t window = FindWindow(strTitle, true); window != XCB_NONE) {
                SendDeleteRequest(window);
                return true;
            }
            QThread::msleep(100);
        }
        return false;
    }

    // Whether a top-level window of exactly that title is shown now.
    [[nodiscard]] bool IsShown(const std::string &strTitle)
    {
        return FindWindow(strTitle, false) != XCB_NONE;
    }

private:
    struct ConnectionCloser
    {
        void operator()(xcb_connection_t *pConnection) const { xcb_disconnect(pConnection); }
    };
    template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

    xcb_atom_t Atom(const char *pszName)
    {
        const Reply<xcb_intern_atom_reply_t> pReply(
            xcb_intern_atom_reply(m_pConnection.get(),
                xcb_intern_atom(
                    m_pConnection.get(), 0, static_cast<uint16_t>(std::strlen(pszName)), pszName),
                nullptr),
            &std::free);
        return pReply ? pReply->atom : xcb_atom_t { XCB_ATOM_NONE };
    }

    // bPrefix: the toolkit may add the application's name after the window's own title.
    xcb_window_t FindWindow(const std::string &strTitle, bool bPrefix)
    {
        if (!m_pConnection)
            return XCB_NONE;
        xcb_connection_t *pConnection = m_pConnection.get();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(pConnection)).data->root;
        const Reply<xcb_query_tree_reply_t> pTree(
            xcb_query_tree_reply(pConnection, xcb_query_tree(pConnection, root), nullptr),
            &std::free);
        if (!pTree)
            return XCB_NONE;
        const xcb_window_t *pChildren = xcb_query_tree_children(pTree.get());
        for (int i = 0; i < xcb_query_tree_children_length(pTree.get()); ++i) {
            const Reply<xcb_get_window_attributes_reply_t> pAttributes(
                xcb_get_window_attributes_reply(
                    pConnection, xcb_get_window_attributes(pConnection, pChildren[i]), nullptr),
                &std::free);
            if (!pAttributes || pAttributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            const Reply<xcb_get_property_reply_t> pName(
                xcb_get_property_reply(pConnection,
                    xcb_get_property(pConnection, 0, pChildren[i], XCB_ATOM_WM_NAME,
                        XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                    nullptr),
                &std::free);
            if (!pName)
                continue;
            const std::string strName(
                static_cast<const char *>(xcb_get_property_value(pName.get())),
                static_cast<std::size_t>(xcb_get_property_value_length(pName.get())));
            if (bPrefix ? strName.starts_with(strTitle) : strName == strTitle)
                return pChildren[i];
        }
        return XCB_NONE;
    }

    void SendDeleteRequest(xcb_window_t window)
    {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = Atom("WM_PROTOCOLS");
        event.data.data32[0] = Atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_pConnection.get(), 0, window, XCB_EVENT_MASK_NO_EVENT,
            reinterpret_cast<const char *>(&event));
        xcb_flush(m_pConnection.get());
    }

    QProcess m_server;
    QString m_strName;
    std::unique_ptr<xcb_connection_t, ConnectionCloser> m_pConnection;
};
