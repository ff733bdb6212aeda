pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velmor

// A row of category chips, 44 units high, scrolling sideways: "Toutes" first,
// then one chip per category in the order given. `chosen` gives the category
// tapped ("" for "Toutes"), also when it is already selected, so that it stays
// selected; the caller sets `selectedCategory` ("" for none).
ListView {
    id: root

    property var categories: []
    property string selectedCategory: ""

    signal chosen(string category)

    implicitHeight: 44
    height: 44
    orientation: ListView.Horizontal
    spacing: 8
    leftMargin: 12
    rightMargin: 12
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    // Row 0 is "Toutes".
    model: categories.length + 1

    ScrollBar.horizontal: ScrollBar {
        policy: ScrollBar.AsNeeded
        height: 4
    }

    delegate: AbstractButton {
        id: chip

        required property int index
        readonly property string category: index === 0 ? "" : root.categories[index - 1]
        readonly property bool selected: category === root.selectedCategory

        objectName: "chip" + index
        y: Math.round((root.height - height) / 2)
        height: 32
        leftPadding: selected ? 8 : 12
        rightPadding: 12
        text: index === 0 ? "Toutes" : category
        checkable: false
        onClicked: root.chosen(category)

        contentItem: Row {
            spacing: 6

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: chip.selected
                name: "check"
                size: 16
                color: Theme.primary
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                font.pixelSize: Theme.bodySize
                font.weight: chip.selected ? Font.Medium : Font.Normal
                color: chip.selected ? Theme.primary : Theme.text
            }
        }
        background: Rectangle {
            radius: 8
            color: chip.selected ? Theme.primaryContainer : chip.hovered ? "#EEF1F5" : Theme.surface
            border.width: chip.selected ? 0 : 1
            border.color: Theme.outline
        }
    }
}
