import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmor

// A labelled text field in the program's outlined style, 6 units above and
// below. `text` starts from what the caller gives and follows the typing;
// `changed` reports every change the person makes. A multi-line field is
// `maxLines` lines high (it scrolls beyond); maxLines 0 lets it grow. A
// non-empty `error` draws the field in the error colour with that short text
// under it ("Nombre illisible").
FocusScope {
    id: root

    enum Kind { Text, Number, Phone, Email, Multiline, Password }

    property string label
    property string text
    // One of Field.Text, Number, Phone, Email, Multiline, Password (shown as
    // dots, never offered to the keyboard's suggestions); by default plain text
    // for a single line and multi-line text otherwise.
    property int keyboardType: maxLines === 1 ? Field.Text : Field.Multiline
    property int maxLines: 1
    property bool readOnly: false
    // Shown in an empty single-line field without a label, e.g. "0".
    property string hint
    property int horizontalAlignment: TextInput.AlignLeft
    // What is wrong with the text, shown under the field; empty when nothing is.
    property string error
    readonly property bool multiline: keyboardType === Field.Multiline || maxLines !== 1
    readonly property Item editor: loader.item as Item

    signal changed(string text)
    // Enter in a single-line field.
    signal accepted()

    readonly property int lineHeight: Math.ceil(fontMetrics.height)
    // Height of the text of a multi-line field.
    property real textHeight: 0
    readonly property int verticalPadding: 12

    implicitWidth: 220
    implicitHeight: frame.implicitHeight + 12 + (errorText.visible ? errorText.implicitHeight : 0)
    activeFocusOnTab: false

    function edit(value) {
        if (value === root.text)
            return
        root.text = value
        root.changed(value)
    }

    FontMetrics {
        id: fontMetrics
        font.pixelSize: Theme.bodySize + 1
    }

    FieldFrame {
        id: frame
        anchors.fill: parent
        anchors.topMargin: 6
        anchors.bottomMargin: 6 + (errorText.visible ? errorText.implicitHeight : 0)
        enabled: root.enabled
        label: root.label
        error: root.error !== ""
        focused: root.activeFocus
        hovered: hover.hovered
        floating: root.activeFocus || root.text !== ""
        restingCenter: root.verticalPadding + root.lineHeight / 2
        implicitHeight: !root.multiline ? Theme.fieldHeight
                        : root.maxLines > 0 ? root.maxLines * root.lineHeight + 2 * root.verticalPadding
                        : Math.max(Theme.fieldHeight, root.textHeight + 2 * root.verticalPadding)

        HoverHandler {
            id: hover
            cursorShape: Qt.IBeamCursor
        }

        Loader {
            id: loader
            anchors.fill: parent
            focus: true
            sourceComponent: root.multiline ? areaComponent : lineComponent
        }
    }

    Label {
        id: errorText
        objectName: "fieldError"
        visible: root.error !== ""
        anchors.top: frame.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        topPadding: 2
        text: root.error
        elide: Label.ElideRight
        font.pixelSize: Theme.smallSize
        color: Theme.red
    }

    // Qt 6.4 cannot load bound components with a Loader, so the editors reach
    // the field through its id.
    // qmllint disable unqualified
    Component {
        id: lineComponent

        TextField {
            focus: true
            text: root.text
            readOnly: root.readOnly
            placeholderText: root.hint
            echoMode: root.keyboardType === Field.Password ? TextInput.Password : TextInput.Normal
            horizontalAlignment: root.horizontalAlignment
            font.pixelSize: Theme.bodySize + 1
            color: Theme.text
            leftPadding: 12
            rightPadding: 12
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            selectByMouse: true
            background: null
            Material.accent: Theme.primary
            inputMethodHints: root.keyboardType === Field.Number ? Qt.ImhFormattedNumbersOnly
                              : root.keyboardType === Field.Phone ? Qt.ImhDialableCharactersOnly
                              : root.keyboardType === Field.Email ? Qt.ImhEmailCharactersOnly
                              : root.keyboardType === Field.Password
                                ? Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                              : Qt.ImhNone
            onTextEdited: root.edit(text)
            onAccepted: root.accepted()
        }
    }

    Component {
        id: areaComponent

        ScrollView {
            focus: true
            clip: true

            TextArea {
                id: area

                focus: true
                text: root.text
                readOnly: root.readOnly
                font.pixelSize: Theme.bodySize + 1
                color: Theme.text
                wrapMode: TextArea.Wrap
                leftPadding: 12
                rightPadding: 12
                topPadding: root.verticalPadding
                bottomPadding: root.verticalPadding
                selectByMouse: true
                background: null
                Material.accent: Theme.primary
                onTextChanged: root.edit(text)
                onContentHeightChanged: root.textHeight = contentHeight
                // Tab walks the form, as from a single-line field, rather
                // than typing a tab into the text.
                Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
            }
        }
    }
    // qmllint enable unqualified
}
