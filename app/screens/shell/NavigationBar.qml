pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The shell's navigation on narrow windows: a bar under the page, the label
// shown under the selected destination only. The selected destination is
// as wide as its label needs, the others share the rest of the width, their
// pills narrowed to fit on the narrowest windows (360 units).
Pane {
    id: bar

    // [{label, icon}], in order.
    property var destinations: []
    property int currentIndex: 0

    // As wide as a share of the bar, or as its label when that is wider; the
    // others share the rest.
    readonly property real selectedWidth: Math.max(width / Math.max(1, destinations.length),
                                                   selectedLabel.advanceWidth + 16)
    readonly property real otherWidth: destinations.length > 1
                                       ? (width - selectedWidth) / (destinations.length - 1) : width

    signal selected(int index)

    padding: 0
    implicitHeight: 72
    background: Rectangle {
        color: Theme.surface

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            height: 1
            color: Theme.divider
        }
    }

    // The selected label's width, in the font NavigationItem draws it with.
    TextMetrics {
        id: selectedLabel
        font.pixelSize: Theme.smallSize
        font.weight: Font.DemiBold
        text: bar.destinations[bar.currentIndex]?.label ?? ""
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Repeater {
            model: bar.destinations

            NavigationItem {
                required property var modelData
                required property int index

                objectName: "barItem" + index
                Layout.fillWidth: true
                Layout.preferredWidth: selected ? bar.selectedWidth : bar.otherWidth
                Layout.alignment: Qt.AlignVCenter
                label: modelData.label
                iconName: modelData.icon
                selected: index === bar.currentIndex
                showLabel: selected
                pillWidth: Math.min(56, bar.otherWidth - 8)
                onClicked: bar.selected(index)
            }
        }
    }
}
