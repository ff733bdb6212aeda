pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// Several catalogue articles ticked at once for the quote: a search, the
// category chips, the articles with their own price, and the button that adds
// the ticked ones in the order they were ticked. Opened through AppUi; closes
// with the list of articles, or with nothing.
BottomSheet {
    id: root

    signal done(var result)

    height: Math.round(parent.height * 0.85)
    topPadding: 8
    bottomPadding: 12

    ProductPickerModel {
        id: picker
    }

    Component.onCompleted: picker.load()
    onOpened: search.forceActiveFocus()

    ColumnLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: root.availableHeight - 16
        spacing: 8

        SearchField {
            id: search
            objectName: "productSearch"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            focus: true
            placeholderText: "Produit, référence"
            text: picker.search
            onEdited: text => picker.search = text
            Keys.onDownPressed: list.forceActiveFocus()
        }

        CategoryBar {
            objectName: "categories"
            Layout.fillWidth: true
            categories: picker.categories
            selectedCategory: picker.category
            onChosen: category => picker.category = category
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "products"
                anchors.fill: parent
                clip: true
                model: picker
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                Keys.onSpacePressed: picker.toggle(currentIndex)

                delegate: ItemDelegate {
                    id: entry

                    required property int index
                    required property string name
                    required property string subtitle
                    required property string price
                    required property bool selected

                    width: ListView.view.width
                    leftPadding: 8
                    rightPadding: 16
                    highlighted: ListView.isCurrentItem && list.activeFocus
                    onClicked: picker.toggle(entry.index)

                    contentItem: RowLayout {
                        spacing: 4

                        CheckBox {
                            checked: entry.selected
                            focusPolicy: Qt.NoFocus
                            Material.accent: Theme.primary
                            onClicked: picker.toggle(entry.index)
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 1

                            Label {
                                Layout.fillWidth: true
                                text: entry.name
                                font.pixelSize: Theme.bodySize + 1
                                color: Theme.text
                                elide: Label.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                visible: text !== ""
                                text: entry.subtitle
                                font.pixelSize: Theme.smallSize
                                color: Theme.mutedText
                                elide: Label.ElideRight
                            }
                        }
                        Label {
                            text: entry.price
                            font.pixelSize: Theme.bodySize
                            font.weight: Font.DemiBold
                            color: Theme.text
                        }
                    }
                }
            }

            Label {
                objectName: "noProduct"
                anchors.centerIn: parent
                width: parent.width - 48
                visible: list.count === 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Label.Wrap
                text: Forms.emptyListText("Aucun produit dans cette catégorie.", "produit", picker.search)
                font.pixelSize: Theme.bodySize + 1
                color: Theme.mutedText
            }
        }

        Button {
            objectName: "addProducts"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            enabled: picker.selectedCount > 0
            highlighted: true
            Material.accent: Theme.primary
            onClicked: root.done(picker.result())
            contentItem: RowLayout {
                spacing: 8

                Item {
                    Layout.fillWidth: true
                }
                Icon {
                    name: "playlist_add"
                    color: Theme.titleBarText
                    size: 20
                    opacity: parent.parent.enabled ? 1 : 0.6
                }
                Label {
                    text: picker.addLabel
                    color: Theme.titleBarText
                    font.pixelSize: Theme.bodySize + 1
                    font.weight: Font.Medium
                    opacity: parent.parent.enabled ? 1 : 0.6
                }
                Item {
                    Layout.fillWidth: true
                }
            }
        }
    }
}
