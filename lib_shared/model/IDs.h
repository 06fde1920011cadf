/*
 * Declares the device tree's vocabulary as inline constants, so every translation unit shares one
 * object of each. The Identifier constants serve as ValueTree types and property names. For
 * example, `MtrGrp` and `Mtr` head meter trees, and `name`, `index`, `uid` and `key` are the
 * properties NodeIdentity uses to tell siblings apart, in that order. The String constants are
 * values stored inside properties. The two arrays at the end choose which State children profile
 * import and export carry.
 */
#pragma once

#include <juce_core/juce_core.h>

/** The vocabulary of the device tree: node types, property names and the short texts stored in
    properties. Both programs use these constants, and the stored texts travel in tree snapshots,
    change records, profile files, presets and the state file, so they must never change.
*/
namespace shared::IDs
{
// Node types and property names.
inline const juce::Identifier Nodes{"Nodes"};
// The uid of a tree of this type is the nodeUid that meter frames carry and that MeterClient
// listeners match.
inline const juce::Identifier Node{"Node"};
// The key of a tree of this type is the device key of command messages and meter frames.
inline const juce::Identifier Device{"Device"};
inline const juce::Identifier Devices{"Devices"};
// Parent of the children listed in importIdentifiers and exportIdentifiers. Import carries only
// RoomCorrection, while export also writes Profiles and Outputs.
inline const juce::Identifier State{"State"};
inline const juce::Identifier System{"System"};
inline const juce::Identifier ClockSource{"ClockSource"};
inline const juce::Identifier ClockSources{"ClockSources"};
inline const juce::Identifier Inputs{"Inputs"};
inline const juce::Identifier MasterInput{"MasterInput"};
inline const juce::Identifier Outputs{"Outputs"};
inline const juce::Identifier Channel{"Channel"};
inline const juce::Identifier RoomCorrection{"RoomCorrection"};
inline const juce::Identifier Band{"Band"};
inline const juce::Identifier VMs{"VMs"};
inline const juce::Identifier CMDs{"CMDs"};
inline const juce::Identifier Presets{"Presets"};
inline const juce::Identifier Profiles{"Profiles"};
inline const juce::Identifier Profile{"Profile"};
inline const juce::Identifier Meters{"Meters"};
// A tree of this type holds name, count and key, with one `Mtr` child per meter. Its key is the
// group's position in each meter frame.
inline const juce::Identifier MtrGrp{"MtrGrp"};
inline const juce::Identifier Mtr{"Mtr"};
inline const juce::Identifier CMD{"CMD"};
inline const juce::Identifier Mixer{"Mixer"};
inline const juce::Identifier Mix{"Mix"};
// Its groupIndex property holds an InputGroupId value: 0, 1 or 2.
inline const juce::Identifier Pair{"Pair"};
inline const juce::Identifier RemoteClients{"RemoteClients"};
inline const juce::Identifier RemoteClient{"RemoteClient"};
inline const juce::Identifier Routers{"Routers"};
inline const juce::Identifier Router{"Router"};
inline const juce::Identifier Renderers{"Renderers"};
inline const juce::Identifier Preset{"Preset"};
inline const juce::Identifier ApplicationSync{"ApplicationSync"};
// NodeIdentity checks this naming property first. Under first-name naming, a node that has a name
// is therefore told apart by its name alone.
inline const juce::Identifier name{"name"};
inline const juce::Identifier smpteName{"smpteName"};
// Second naming property; it names a node only when the node has no name or the naming takes all
// properties.
inline const juce::Identifier index{"index"};
inline const juce::Identifier outputId{"outputId"};
inline const juce::Identifier outputType{"outputType"};
// On a mixer `Pair` this holds an InputGroupId. It is not the field of the same name in
// MeterClient::Listener, which holds an `MtrGrp` key.
inline const juce::Identifier groupIndex{"groupIndex"};
inline const juce::Identifier value{"value"};
// Third naming property, and the value meter frames use to pick out a service's `Node` tree.
inline const juce::Identifier uid{"uid"};
inline const juce::Identifier serialNumber{"serialNumber"};
// Fourth naming property. On an `MtrGrp` it holds the frame position, with -1 while unassigned.
inline const juce::Identifier key{"key"};
// Number of meters on an `MtrGrp`; it reads as 0 when absent.
inline const juce::Identifier count{"count"};
inline const juce::Identifier pid{"pid"};
inline const juce::Identifier version{"version"};
inline const juce::Identifier minVersion{"minVersion"};
inline const juce::Identifier editable{"editable"};
inline const juce::Identifier accepted{"accepted"};
inline const juce::Identifier connected{"connected"};
inline const juce::Identifier ipAddress{"ipAddress"};
inline const juce::Identifier vm{"vm"};
inline const juce::Identifier type{"type"};
inline const juce::Identifier valType{"valType"};
inline const juce::Identifier vmId{"vmId"};
inline const juce::Identifier displayUnit{"displayUnit"};
inline const juce::Identifier min{"min"};
inline const juce::Identifier max{"max"};
inline const juce::Identifier interval{"interval"};
inline const juce::Identifier skew{"skew"};
inline const juce::Identifier validChars{"validChars"};
inline const juce::Identifier defaultValue{"defaultValue"};
inline const juce::Identifier param{"param"};
inline const juce::Identifier MeterGroupId{"MeterGroupId"};

/** The property name of a client's identity record: a property record that no tree ever holds,
    whose value (the edited param's NodeIdentity text) names the target of the property record
    that follows it at the same path. */
inline const juce::Identifier editTarget{"editTarget"};

// Texts stored as property values: param names, value-model types and router names.
inline const juce::String lookup{"lookup"};
inline const juce::String range{"range"};
inline const juce::String array{"array"};
inline const juce::String binary{"binary"};
inline const juce::String freq{"F"};
inline const juce::String gain{"G"};
inline const juce::String quality{"Q"};
inline const juce::String filterType{"T"};
inline const juce::String filterModel{"model"};
inline const juce::String volume{"Vol"};
inline const juce::String mute{"Mute"};
inline const juce::String dim{"Dim"};
inline const juce::String dimAtten{"DimAtten"};
inline const juce::String solo{"Solo"};
inline const juce::String soloActive{"SoloAct"};
inline const juce::String delay{"Dly"};
inline const juce::String delayEnabled{"DlyOn"};
inline const juce::String trim{"Trim"};
inline const juce::String crossover{"X"};
inline const juce::String crossoverEnabled{"XOn"};
inline const juce::String crossoverAtten{"XAtten"};
inline const juce::String coefficientMode{"coefMd"};
inline const juce::String coef44_1{"coef44_1"};
inline const juce::String coef48{"coef48"};
inline const juce::String coef88_2{"coef88_2"};
inline const juce::String coef96{"coef96"};
inline const juce::String bypass{"byps"};
inline const juce::String eqBypass{"eqByps"};
inline const juce::String delayBypass{"dlyByps"};
inline const juce::String trimBypass{"trimByps"};
inline const juce::String mono{"mono"};
inline const juce::String polarity{"plrty"};
inline const juce::String pan{"Pan"};
inline const juce::String stereoLink{"StereoLink"};
inline const juce::String phantomPower{"48V"};
inline const juce::String instrumentSelect{"instr"};
inline const juce::String gainBoost{"boost"};
inline const juce::String addFilterBand{"add"};
inline const juce::String maxNumFilterBands{"maxFBands"};
inline const juce::String visible{"Visible"};
// Spells the same text as the `name` identifier. Used as a property name it is that same property,
// and so counts as a naming property.
inline const juce::String ProfileName{"name"};
inline const juce::String ProfileIndex{"profileIndex"};
inline const juce::String unsavedChanges{"unsavedChanges"};
inline const juce::String ProfileManagerDone{"profileMgrDone"};
inline const juce::String ProfileValid{"profileValid"};
inline const juce::String SoundIdProfile{"sndIdProf"};
inline const juce::String ProfileListFull{"profListFull"};
inline const juce::String parametricMode{"ParaMode"};
inline const juce::String eqControlsAvailable{"eqCtrls"};
inline const juce::String sampleRate{"SR"};
inline const juce::String bufferSize{"BufferSize"};
inline const juce::String currentClockSource{"CurClkSrc"};
inline const juce::String clockStatus{"ClkStatus"};
inline const juce::String clockAvailable{"ClkAvailable"};
inline const juce::String stereoFnKeyMode{"FnKeyModeSt"};
inline const juce::String surndFnKeyMode{"FnKeyModeSurnd"};
inline const juce::String referenceVolume{"RefVol"};
inline const juce::String errorCode{"errCode"};
inline const juce::String internalTalkbackInputSource{"intTlkBckSrc"};
inline const juce::String currentProfileKey{"CurProfile"};
inline const juce::String favouriteProfileCount{"Favs"};
inline const juce::String resetAll{"ResetAll"};
inline const juce::String reboot{"Reboot"};
inline const juce::String source{"Src"};
// Same text as ProfileName and the `name` identifier, so all three refer to one property.
inline const juce::String ChannelName{"name"};
inline const juce::String activeRenderer{"ActRndr"};
inline const juce::String multipleTargets{"MtplTrgt"};
inline const juce::String target{"Trgt"};
inline const juce::String customTargetAddress{"CustTrgt"};
inline const juce::String monitoringFormat{"MonFrmt"};
// Where one of these router names becomes a naming value, NodeIdentity text keeps its space, since
// only %, /, ;, # and = are escaped.
inline const juce::String DspRouter{"DSP Router"};
inline const juce::String OutputRouter{"Output Router"};
inline const juce::String HeadphoneRouter{"Headphone Router"};
inline const juce::String Sync{"sync"};
// The stored text differs from the constant's name, so anything that searches saved data by text
// must use the stored spelling.
inline const juce::String visibleFocusWindow{"curFocusWindow"};

/** The State children that a profile import transfers into a device. */
inline const juce::Array<juce::Identifier> importIdentifiers{RoomCorrection};

/** The State children written into a profile file. */
inline const juce::Array<juce::Identifier> exportIdentifiers{RoomCorrection, Profiles, Outputs};
} // namespace shared::IDs
