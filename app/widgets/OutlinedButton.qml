import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// A secondary action: icon and text in the primary colour inside a thin
// rounded outline ("Ajouter", "Aperçu PDF").
Button {
    id: root

    property string iconName

    implicitHeight: 40
    // The outline is the button's whole height, as the caller sizes it.
    topInset: 0
    bottomInset: 0
    leftPadding: 14
    rightPadding: 16
    Accessible.name: text

    background: Rectangle {
        radius: 8
        color: root.down ? "#DCE4F5" : root.hovered || root.visualFocus ? "#EEF1F7" : Theme.surface
        border.width: root.visualFocus ? 2 : 1
        border.color: root.visualFocus ? Theme.primary : Theme.outline
    }
    // Centred in a wide button.
    contentItem: RowLayout {
        IconText {
            Layout.alignment: Qt.AlignHCenter
            iconName: root.iconName
            text: root.text
        }
    }
}
