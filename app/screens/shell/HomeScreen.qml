import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The navigation shell: seven destinations, reached from a rail with the program's
// name when the window is 840 units wide or more, and from a bottom bar (the
// selected destination's label only) below that. The selected destination
// survives resizes; its page is created afresh each time it is selected.
Page {
    id: home

    property int currentIndex: 0
    readonly property bool wide: width >= 840
    readonly property Item currentPage: pageLoader.item as Item
    // Any index outside the table shows the settings page, the last one.
    readonly property int shownIndex: currentIndex >= 0 && currentIndex < destinations.length
                                      ? currentIndex : destinations.length - 1

    // The destinations, in their order (writable so that a test can plug in
    // pages of its own). A screen plugs in by replacing its BlankScreen in
    // the page components below, e.g.
    //     Component { id: quotesPage; QuotesScreen {} }
    // The settings page calls the shell back by emitting its `saved()` signal
    // once it has saved the settings (see the Connections below).
    property var destinations: [
        { label: "Devis", icon: "description", page: quotesPage },
        { label: "Factures", icon: "receipt_long", page: invoicesPage },
        { label: "Chantiers", icon: "construction", page: sitesPage },
        { label: "Catalogue", icon: "inventory_2", page: catalogPage },
        { label: "Clients", icon: "people", page: clientsPage },
        { label: "ZELMAQ", icon: "support_agent", page: contactPage },
        { label: "Paramètres", icon: "settings", page: settingsPage }
    ]

    Component { id: quotesPage; QuotesScreen {} }
    Component { id: invoicesPage; InvoicesScreen {} }
    Component { id: sitesPage; SitesScreen {} }
    Component { id: catalogPage; CatalogScreen {} }
    Component { id: clientsPage; ClientsScreen {} }
    Component { id: contactPage; ContactScreen {} }
    Component { id: settingsPage; SettingsScreen {} }

    // The destination chosen while the page shown was asked to let go.
    property int pendingIndex: -1

    // A page may keep the person a moment before another destination is
    // shown (settings not saved yet): when it has a back hook, it is asked
    // first and the switch happens once it emits `done()`; it may also stay.
    function select(index) {
        pendingIndex = index
        if (index === currentIndex || !BackHook.ask(currentPage)) {
            pendingIndex = -1
            currentIndex = index
        }
    }

    // Closing the window asks the page shown as another destination would:
    // true when it lets go at once, false when it keeps the person (it asks
    // first; its answer leaves the page where it is).
    function letGo(): bool {
        pendingIndex = currentIndex
        if (!BackHook.ask(currentPage))
            pendingIndex = -1
        return pendingIndex < 0
    }

    // The settings page's callback after it saved the settings. Nothing the
    // shell draws is read from the settings: the selection settles on the page
    // shown and the page stays as the person left it.
    function redraw() {
        currentIndex = shownIndex
    }

    // The page shown is made again and reads the store afresh (after a
    // restore has replaced what it showed).
    function reloadPage() {
        pageLoader.active = false
        pageLoader.active = true
    }

    Connections {
        target: home.currentPage
        ignoreUnknownSignals: true

        function onSaved() {
            home.redraw()
        }

        function onDone() {
            if (home.pendingIndex < 0)
                return
            home.currentIndex = home.pendingIndex
            home.pendingIndex = -1
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // Only the navigation on screen exists. Qt 6.4 cannot load bound
        // components with a Loader, hence the plain access to the shell's id.
        // qmllint disable unqualified
        Loader {
            Layout.fillHeight: true
            active: home.wide
            visible: active
            sourceComponent: NavigationRail {
                objectName: "rail"
                destinations: home.destinations
                currentIndex: home.shownIndex
                onSelected: index => home.select(index)
            }
        }
        // qmllint enable unqualified
        Rectangle {
            Layout.fillHeight: true
            implicitWidth: 1
            visible: home.wide
            color: Theme.divider
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Loader {
                id: pageLoader
                objectName: "pageLoader"
                Layout.fillWidth: true
                Layout.fillHeight: true
                sourceComponent: home.destinations[home.shownIndex].page
            }
            // qmllint disable unqualified
            Loader {
                Layout.fillWidth: true
                active: !home.wide
                visible: active
                sourceComponent: NavigationBar {
                    objectName: "bottomBar"
                    destinations: home.destinations
                    currentIndex: home.shownIndex
                    onSelected: index => home.select(index)
                }
            }
            // qmllint enable unqualified
        }
    }
}
