import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmor

// A dense field of a quote line: a thin light outline, the hint inside while
// it is empty. `label`, when given, sits on the outline's top edge and stays
// there whatever is typed (where no column header names the field);
// `suffix` is drawn at the right end (e.g. "%"). An `error` field is outlined
// in the error colour; its text is said nearby. A read-only field (an issued
// invoice) is drawn as plain text: no outline, no hint.
TextField {
    id: root

    property string label
    property string suffix
    property bool error: false

    implicitHeight: 36
    leftPadding: 8
    rightPadding: suffix !== "" ? suffixLabel.implicitWidth + 12 : 8
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    font.pixelSize: Theme.bodySize
    color: Theme.text
    placeholderTextColor: readOnly ? "transparent" : "#9AA0AA"
    selectByMouse: true
    Material.accent: Theme.primary

    background: Rectangle {
        radius: 4
        color: root.readOnly ? "transparent" : Theme.surface
        border.width: root.readOnly ? 0 : root.activeFocus || root.error ? 2 : 1
        border.color: root.error ? Theme.red
                      : root.activeFocus ? Theme.primary : root.hovered ? Theme.outline : "#D3D8E0"
    }

    Label {
        objectName: "caption"
        x: 6
        y: -Math.round(height / 2)
        visible: root.label !== ""
        leftPadding: 2
        rightPadding: 2
        text: root.label
        font.pixelSize: Theme.smallSize - 1
        color: root.activeFocus ? Theme.primary : Theme.mutedText
        background: Rectangle {
            color: Theme.surface
        }
    }

    Label {
        id: suffixLabel
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        visible: root.suffix !== ""
        text: root.suffix
        font.pixelSize: Theme.bodySize
        color: Theme.mutedText
    }
}
