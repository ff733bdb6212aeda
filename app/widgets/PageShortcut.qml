import QtQuick

// A keyboard shortcut of one page. A Shortcut listens to the whole window, so
// a page's own would still act under the pages pushed over it (Ctrl+N of the
// quote list opening a new quote over a site's page). This one acts only while
// its page is shown: the stack hides the pages it covers.
Shortcut {
    required property Item page
    // What else the page needs before the shortcut may act.
    property bool ready: true

    enabled: ready && page.visible
}
