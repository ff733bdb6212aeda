pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// A compact choice between two segments side by side in one outline, the
// selected one tinted, without a check mark. `chosen` reports the index picked;
// the caller keeps `currentIndex`. Left/Right arrows move the choice.
FocusScope {
    id: root

    property var segments: []
    property int currentIndex: 0

    signal chosen(int index)

    implicitWidth: row.implicitWidth
    implicitHeight: 32
    activeFocusOnTab: true

    Keys.onLeftPressed: if (currentIndex > 0) chosen(currentIndex - 1)
    Keys.onRightPressed: if (currentIndex < segments.length - 1) chosen(currentIndex + 1)

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: root.activeFocus ? 2 : 1
        border.color: root.activeFocus ? Theme.primary : Theme.outline
        z: 1
    }

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 0

        Repeater {
            model: root.segments

            delegate: AbstractButton {
                id: segment

                required property string modelData
                required property int index
                readonly property bool selected: segment.index === root.currentIndex

                objectName: "segment" + index
                Layout.fillHeight: true
                Layout.minimumWidth: 40
                focusPolicy: Qt.NoFocus
                hoverEnabled: true
                leftPadding: 12
                rightPadding: 12
                text: modelData
                onClicked: root.chosen(segment.index)

                contentItem: Label {
                    text: segment.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: Theme.smallSize + 1
                    font.weight: Font.Medium
                    color: segment.selected ? Theme.primary : Theme.text
                }
                background: Rectangle {
                    // Only the outer ends are rounded; the outline is drawn above.
                    radius: root.height / 2
                    color: segment.selected ? Theme.primaryContainer : segment.hovered ? "#EEF1F5" : "transparent"

                    Rectangle {
                        visible: parent.color !== "transparent"
                        width: parent.radius
                        height: parent.height
                        x: segment.index === 0 ? parent.width - width : 0
                        color: parent.color
                    }
                    Rectangle {
                        visible: segment.index > 0
                        width: 1
                        height: parent.height
                        color: Theme.outline
                    }
                }
            }
        }
    }
}
