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

    PageShortcut {
        page: page
        sequence: "Ctrl+N"
        onActivated: controller.newSiteClicked()
    }
    PageShortcut {
        page: page
        sequence: "Ctrl+F"
        onActivated: list.showSearch(Qt.ShortcutFocusReason)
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
        // No card is current until the keys reach the cards: the list opens
        // on its summary.
        currentIndex: -1
        // The last card scrolls clear of the floating button.
        bottomMargin: 88
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        // The search field sits in the list's header, inside the list's focus
        // scope, where the current card would take the focus from it each
        // time the cards are read again: while the search has the focus, no
        // card is current.
        onActiveFocusChanged: {
            if (activeFocus && !search.activeFocus)
                enterCards(Qt.OtherFocusReason)
        }
        Keys.onReturnPressed: openCurrent()
        Keys.onEnterPressed: openCurrent()
        Keys.onSpacePressed: openCurrent()
        Keys.onBacktabPressed: showSearch(Qt.BacktabFocusReason)
        Keys.onUpPressed: {
            if (currentIndex <= 0)
                showSearch(Qt.OtherFocusReason)
            else
                decrementCurrentIndex()
        }

        function showSearch(reason) {
            currentIndex = -1
            search.forceActiveFocus(reason)
        }

        function enterCards(reason) {
            if (count === 0)
                return
            if (currentIndex < 0)
                currentIndex = 0
            forceActiveFocus(reason)
        }

        function openCurrent() {
            if (currentIndex >= 0)
                controller.cardClicked(currentIndex)
        }

        // Not bound components: Qt 6.4 fails to make a list's header and
        // delegate when the file binds its components, hence the plain
        // access to the page's ids.
        // qmllint disable unqualified
        header: ColumnLayout {
            // The height the list last laid the header out with.
            property real shownHeight: 0

            width: ListView.view.width
            spacing: 0

            Component.onCompleted: list.search = searchField
            // The summary grows and shrinks with the search; a list shown
            // from its top stays at its top rather than at its first card.
            onHeightChanged: {
                if (list.contentY <= -shownHeight + 1)
                    list.positionViewAtBeginning()
                shownHeight = height
            }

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
                onEdited: text => {
                    list.currentIndex = -1
                    controller.search = text
                }
                Keys.onDownPressed: list.enterCards(Qt.OtherFocusReason)
                Keys.onTabPressed: event => {
                    if (list.count > 0)
                        list.enterCards(Qt.TabFocusReason)
                    else
                        event.accepted = false
                }
            }
            Label {
                objectName: "emptyText"
                Layout.fillWidth: true
                Layout.margins: 32
                visible: list.count === 0
                text: Forms.emptyListText("Aucun chantier. Créez-en un avec « Nouveau chantier », ou depuis un devis accepté (menu ⋮ du devis › Créer un chantier).",
                                          "chantier", controller.search)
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
        // qmllint enable unqualified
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
