pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The site list: the summary of the sites the search lists, the search on the
// name, client or address, and one card per site; a click or Enter on a card
// opens the site, "Nouveau chantier" (or Ctrl+N) fills in a new one.
Page {
    id: page

    title: "Chantiers"
    background: Rectangle {
        color: Theme.window
    }

    SitesController {
        id: controller
        ui: AppUi
    }

    Component.onCompleted: controller.reload()

    FocusReturn {
        scope: page
    }

    header: TitleBar {
        title: page.title
    }

    Shortcut {
        sequence: "Ctrl+N"
        onActivated: controller.newSiteClicked()
    }
    Shortcut {
        sequence: "Ctrl+F"
        onActivated: list.search.forceActiveFocus()
    }

    ListView {
        id: list

        // The search field, made with the list's header.
        property SearchField search

        objectName: "siteList"
        anchors.fill: parent
        visible: controller.ready
        clip: true
        activeFocusOnTab: true
        model: controller.sites
        // The last card scrolls clear of the floating button.
        bottomMargin: 88
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        // A new search leaves no card current: the list takes the first one
        // with the focus, and a key without a card does nothing.
        onActiveFocusChanged: {
            if (activeFocus && currentIndex < 0 && count > 0)
                currentIndex = 0
        }
        Keys.onReturnPressed: openCurrent()
        Keys.onEnterPressed: openCurrent()
        Keys.onSpacePressed: openCurrent()
        Keys.onBacktabPressed: search.forceActiveFocus(Qt.BacktabFocusReason)
        Keys.onUpPressed: event => {
            if (currentIndex <= 0)
                search.forceActiveFocus()
            else
                decrementCurrentIndex()
        }

        function openCurrent() {
            if (currentIndex >= 0)
                controller.cardClicked(currentIndex)
        }

        header: ColumnLayout {
            width: ListView.view.width
            spacing: 0

            Component.onCompleted: list.search = searchField

            SiteDashboardPanel {
                objectName: "dashboard"
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                Layout.topMargin: 8
                dashboard: controller.dashboard
            }
            SearchField {
                id: searchField
                objectName: "search"
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                Layout.topMargin: 8
                Layout.bottomMargin: 6
                placeholderText: "Rechercher un chantier, un client, une adresse"
                text: controller.search
                onEdited: text => controller.search = text
                Keys.onDownPressed: list.forceActiveFocus()
                Keys.onTabPressed: list.forceActiveFocus(Qt.TabFocusReason)
            }
            Label {
                objectName: "emptyText"
                Layout.fillWidth: true
                Layout.margins: 32
                visible: list.count === 0
                text: "Aucun chantier. Créez-en un avec « Nouveau chantier », ou depuis un devis accepté (menu ⋮ du devis › Créer un chantier)."
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Label.Wrap
                font.pixelSize: Theme.bodySize + 1
                color: Theme.mutedText
            }
        }

        delegate: SiteCard {
            required property int index

            width: ListView.view.width - 24
            x: 12
            onClicked: controller.cardClicked(index)
        }
    }

    BusyIndicator {
        objectName: "progress"
        anchors.centerIn: parent
        running: !controller.ready
        visible: running
        Material.accent: Theme.primary
    }

    FloatingButton {
        objectName: "newSite"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "add"
        text: "Nouveau chantier"
        onClicked: controller.newSiteClicked()
    }
}
