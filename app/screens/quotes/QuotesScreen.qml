pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The quote list: search, one row per stored quote (newest first), and the way
// into the quote editor. Long press or right click on a row offers to copy or
// delete the quote.
Page {
    id: page

    title: "Mes devis"
    background: Rectangle {
        color: Theme.window
    }

    QuotesController {
        id: controller
        ui: AppUi
    }

    Component.onCompleted: controller.reload()

    // The colour of each status, by its stored name.
    readonly property var statusColors: ({
        "draft": "#757575",
        "sent": "#1565C0",
        "accepted": "#2E7D32",
        "refused": Theme.red
    })

    header: TitleBar {
        title: page.title
    }

    PageShortcut {
        page: page
        sequence: "Ctrl+N"
        onActivated: controller.newQuoteClicked()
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
            placeholderText: "Rechercher (numéro, client, objet)"
            text: controller.search
            onEdited: text => controller.search = text
            Keys.onDownPressed: list.forceActiveFocus()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "quoteList"
                anchors.fill: parent
                visible: controller.ready && count > 0
                clip: true
                model: controller.quotes
                bottomMargin: 88
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                Keys.onReturnPressed: controller.rowClicked(currentIndex)
                Keys.onEnterPressed: controller.rowClicked(currentIndex)
                Keys.onMenuPressed: controller.rowHeld(currentIndex)

                delegate: ItemDelegate {
                    id: row

                    required property int index
                    required property string title
                    required property string subtitle
                    required property string total
                    required property string status
                    required property string statusLabel

                    width: ListView.view.width
                    leftPadding: 16
                    rightPadding: 16
                    topPadding: 10
                    bottomPadding: 10
                    highlighted: ListView.isCurrentItem && list.activeFocus
                    onClicked: controller.rowClicked(row.index)
                    onPressAndHold: controller.rowHeld(row.index)

                    RightClickArea {
                        onClicked: controller.rowHeld(row.index)
                    }

                    contentItem: RowLayout {
                        spacing: 12

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2

                            Label {
                                Layout.fillWidth: true
                                text: row.title
                                font.pixelSize: Theme.bodySize + 2
                                font.weight: Font.Medium
                                color: Theme.text
                                elide: Label.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: row.subtitle
                                font.pixelSize: Theme.bodySize
                                color: Theme.mutedText
                                elide: Label.ElideRight
                                maximumLineCount: 1
                            }
                        }
                        ColumnLayout {
                            spacing: 2

                            Label {
                                Layout.alignment: Qt.AlignRight
                                text: row.total
                                font.pixelSize: Theme.bodySize + 1
                                font.bold: true
                                color: Theme.text
                            }
                            Label {
                                Layout.alignment: Qt.AlignRight
                                text: row.statusLabel
                                font.pixelSize: 12
                                font.weight: Font.Medium
                                color: page.statusColors[row.status]
                            }
                        }
                    }

                    background: ListRowBackground {
                        pressed: row.down
                        lit: row.highlighted || row.hovered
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

            EmptyListNotice {
                objectName: "emptyText"
                visible: controller.ready && list.count === 0
                text: Forms.emptyListText("Aucun devis pour le moment.", "devis", controller.search)
                hint: controller.search === "" ? "Appuyez sur « Nouveau devis » pour commencer." : ""
            }
        }
    }

    FloatingButton {
        objectName: "newQuote"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "add"
        text: "Nouveau devis"
        onClicked: controller.newQuoteClicked()
    }
}
