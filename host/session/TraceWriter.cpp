/*
 * Formats frame records as CSV text: open puts down the header, write adds one row per call, and
 * close commits the file and returns the outcome.
 */
#include "TraceWriter.h"

#include "FloatText.h"

bool TraceWriter::open(const std::string& path) {
    if (!out_.open(path)) {
        return false;
    }
    // write appends its values in this column order, so a change here needs the same change there.
    out_.stream()
        << "frame,seconds_elapsed,replay_time,in_replay,camera_set,x,y,z,pitch,yaw,roll,fov\n";
    return true;
}

void TraceWriter::write(const hostsim::FrameRecord& record) {
    const hostsim::CameraState& camera = record.camera;
    std::string row;
    row.reserve(128);
    row += std::to_string(record.frame);
    for (float value : {record.secondsElapsed, record.replayTime}) {
        row += ',';
        row += shortestFloat(value);
    }
    row += record.inReplay ? ",1" : ",0";
    row += record.cameraSet ? ",1" : ",0";
    for (float value : {camera.location.X, camera.location.Y, camera.location.Z}) {
        row += ',';
        row += shortestFloat(value);
    }
    for (int value : {camera.rotation.Pitch, camera.rotation.Yaw, camera.rotation.Roll}) {
        row += ',';
        row += std::to_string(value);
    }
    row += ',';
    row += shortestFloat(camera.fov);
    row += '\n';
    // The stream's state is not checked here; a row that could not be written shows in close's
    // result.
    out_.stream() << row;
}

bool TraceWriter::close() {
    return out_.commit();
}
