import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The navigation shell: six destinations, reached from a rail with the program's
// name when the window is 840 units wide or more, and from a bottom bar (the
// selected destination's label only) below that. The selected destination
// survives resizes; its page is created afresh each time it is selected.
Page {
    id: home

    property int currentIndex: 0
    readonly property bool wide: width >= 840
    readonly property Item currentPage: pageLoader.item

    // The destinations, in their order. A screen plugs in by replacing its
    // BlankScreen in the page components below, e.g.
    //     Component { id: quotesPage; QuotesScreen {} }
    // The settings page gets the shell's callback:
    //     Component { id: settingsPage; SettingsScreen { onSaved: home.redraw() } }
    readonly property var destinations: [
        { label: "Devis", icon: "document", page: quotesPage },
        { label: "Chantiers", icon: "construction", page: sitesPage },
        { label: "Catalogue", icon: "inventory", page: catalogPage },
        { label: "Clients", icon: "people", page: clientsPage },
        { label: "ZELMAQ", icon: "headset", page: contactPage },
        { label: "Paramètres", icon: "gear", page: settingsPage }
    ]

    Component { id: quotesPage; BlankScreen { title: "Devis" } }
    Component { id: sitesPage; BlankScreen { title: "Chantiers" } }
    Component { id: catalogPage; BlankScreen { title: "Catalogue" } }
    Component { id: clientsPage; BlankScreen { title: "Clients" } }
    Component { id: contactPage; BlankScreen { title: "ZELMAQ" } }
    Component { id: settingsPage; BlankScreen { title: "Paramètres" } }

    function select(index) {
        currentIndex = index
    }

    // Called by the settings page after it saved: the navigation is drawn again
    // from the settings; the current page and its selection stay.
    function redraw() {
        navigation.active = false
        navigation.active = true
    }

    // Any index outside 0 to 4 shows the settings page.
    readonly property int shownIndex: currentIndex >= 0 && currentIndex <= 4 ? currentIndex : 5

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Loader {
            id: navigation
            objectName: "navigation"
            Layout.fillHeight: true
            visible: home.wide
            sourceComponent: home.wide ? railComponent : null
        }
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
            Loader {
                id: bottomNavigation
                Layout.fillWidth: true
                visible: !home.wide
                active: navigation.active
                sourceComponent: home.wide ? null : bottomBarComponent
            }
        }
    }

    Repeater {
        model: home.destinations.length

        Item {
            required property int index

            Shortcut {
                sequence: "Ctrl+" + (index + 1)
                onActivated: home.select(index)
            }
        }
    }

    Component {
        id: railComponent

        NavigationRail {
            objectName: "rail"
            destinations: home.destinations
            currentIndex: home.shownIndex
            onSelected: index => home.select(index)
        }
    }

    Component {
        id: bottomBarComponent

        NavigationBar {
            objectName: "bottomBar"
            destinations: home.destinations
            currentIndex: home.shownIndex
            onSelected: index => home.select(index)
        }
    }
}
