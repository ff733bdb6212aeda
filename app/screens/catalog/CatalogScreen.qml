pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The catalogue: the maker's articles and the person's own on two tabs,
// searched and narrowed to a category. Own articles open in the article
// dialog on a click or Enter, and are deleted after a question on a long
// press, a right click or the Delete key; the maker's articles are read-only.
Page {
    id: page

    title: "Catalogue"
    background: Rectangle {
        color: Theme.window
    }

    CatalogController {
        id: controller
        ui: AppUi
        sync: AppSync
    }

    Component.onCompleted: controller.reload()
    // The list takes the keys again once the article dialog or a question
    // has closed; nothing is pushed over the catalogue while it is shown.
    FocusReturn {
        scope: page
        active: page.visible
    }

    header: Column {
        TitleBar {
            width: parent.width
            title: page.title

            IconButton {
                objectName: "importCatalog"
                enabled: !controller.importing
                iconName: controller.importing ? "" : "upload"
                iconColor: Theme.titleBarText
                text: "Importer votre catalogue Excel"
                onClicked: controller.importClicked()

                BusyIndicator {
                    objectName: "importing"
                    anchors.centerIn: parent
                    width: 26
                    height: 26
                    padding: 0
                    running: controller.importing
                    visible: running
                    Material.accent: Theme.titleBarText
                }
            }
            IconButton {
                objectName: "syncCatalog"
                enabled: !controller.syncing
                iconName: controller.syncing ? "" : "refresh"
                iconColor: Theme.titleBarText
                text: "Mettre à jour le catalogue ZELMAQ"
                onClicked: controller.syncClicked()

                BusyIndicator {
                    objectName: "syncing"
                    anchors.centerIn: parent
                    width: 26
                    height: 26
                    padding: 0
                    running: controller.syncing
                    visible: running
                    Material.accent: Theme.titleBarText
                }
            }
        }
        TabBar {
            id: tabs
            objectName: "tabs"
            width: parent.width
            currentIndex: controller.tab
            Material.background: Theme.titleBar
            Material.foreground: Theme.titleBarText
            Material.accent: Theme.titleBarText

            TabButton {
                text: "ZELMAQ PRO"
                onClicked: controller.tab = 0
            }
            TabButton {
                text: "Mes articles"
                onClicked: controller.tab = 1
            }
        }
    }

    PageShortcut {
        page: page
        sequence: "Ctrl+N"
        onActivated: controller.newArticleClicked()
    }
    PageShortcut {
        page: page
        sequence: "Ctrl+F"
        onActivated: search.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SearchField {
            id: search
            objectName: "search"
            Layout.fillWidth: true
            Layout.margins: 12
            Layout.bottomMargin: 4
            placeholderText: "Rechercher (nom, référence)"
            text: controller.search
            onEdited: text => controller.search = text
            Keys.onDownPressed: list.forceActiveFocus()
        }

        CategoryBar {
            objectName: "categories"
            Layout.fillWidth: true
            categories: controller.categories
            selectedCategory: controller.category
            onChosen: category => controller.category = category
        }

        Label {
            objectName: "statusLine"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            visible: controller.tab === 0
            text: controller.statusLine
            wrapMode: Label.Wrap
            font.pixelSize: Theme.smallSize
            color: Theme.mutedText
        }

        Label {
            objectName: "importText"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            visible: controller.importing
            text: controller.importText
            wrapMode: Label.Wrap
            font.pixelSize: Theme.smallSize
            font.bold: true
            color: Theme.primary
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.divider
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "productList"
                anchors.fill: parent
                visible: controller.ready && count > 0
                clip: true
                model: controller.products
                bottomMargin: 88
                boundsBehavior: Flickable.StopAtBounds
                activeFocusOnTab: true
                ScrollBar.vertical: ScrollBar {}
                // The keys act on the current row: there is one as soon as
                // the list has the focus.
                onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
                Keys.onReturnPressed: controller.rowClicked(currentIndex)
                Keys.onEnterPressed: controller.rowClicked(currentIndex)
                Keys.onDeletePressed: controller.rowHeld(currentIndex)
                Keys.onMenuPressed: controller.rowHeld(currentIndex)

                // Plain taps rather than a button: a button would take a right
                // click for a click as well, and open the article it deletes.
                delegate: Rectangle {
                    id: row

                    required property int index
                    required property string name
                    required property string subtitle
                    required property string price
                    required property bool maker

                    readonly property bool highlighted: ListView.isCurrentItem && list.activeFocus

                    objectName: "productRow"
                    width: ListView.view.width
                    implicitHeight: content.implicitHeight + 20
                    // The maker's articles are read-only: they do not react.
                    color: !row.maker && tap.pressed ? "#E3E8F0"
                           : row.highlighted || (!row.maker && hover.hovered) ? "#EDF1F7" : Theme.surface
                    Accessible.role: Accessible.ListItem
                    Accessible.name: row.name

                    HoverHandler {
                        id: hover
                    }
                    TapHandler {
                        id: tap
                        onTapped: controller.rowClicked(row.index)
                        onLongPressed: controller.rowHeld(row.index)
                    }
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: controller.rowHeld(row.index)
                    }

                    RowLayout {
                        id: content
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        spacing: 14

                        Icon {
                            name: row.maker ? "verified" : "person_outline"
                            color: row.maker ? Theme.primary : "#9E9E9E"
                            size: 24
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2

                            Label {
                                Layout.fillWidth: true
                                text: row.name
                                font.pixelSize: Theme.bodySize + 1
                                color: Theme.text
                                elide: Label.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                visible: text !== ""
                                text: row.subtitle
                                font.pixelSize: Theme.smallSize + 1
                                color: Theme.mutedText
                                elide: Label.ElideRight
                                maximumLineCount: 1
                            }
                        }
                        Label {
                            text: row.price
                            font.pixelSize: Theme.bodySize
                            font.weight: Font.DemiBold
                            color: Theme.text
                        }
                    }

                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.leftMargin: 54
                        height: 1
                        color: Theme.divider
                    }
                }
            }

            BusyIndicator {
                objectName: "progress"
                anchors.centerIn: parent
                running: !controller.ready
                visible: running
                Material.accent: Theme.primary
            }

            Label {
                objectName: "emptyText"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 460)
                visible: controller.ready && list.count === 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Label.Wrap
                text: controller.emptyText
                font.pixelSize: Theme.bodySize + 1
                color: Theme.mutedText
            }
        }
    }

    FloatingButton {
        objectName: "newArticle"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "add"
        text: "Mon article"
        onClicked: controller.newArticleClicked()
    }
}
