/*
 * Loads a course's points from four-byte records, each two little-endian 16-bit values.
 */
#include "course/track_points.h"

#include "files/buffered_file.h"
#include "files/result_codes.h"
#include "text/str_format.h"

TrackPoint track_points[TRACK_POINTS_MAX];
uint16_t track_point_count = 0;

int16_t load_track_points(int16_t course) {
    char name[16];
    str_format(name, "zoltpos.%03u", {course});
    // Leaves the points and count of an earlier load as they were.
    if (!file_ropen(name)) return ERR_FILE_MISSING;
    track_point_count = 0;
    uint8_t record[4];
    while (track_point_count < TRACK_POINTS_MAX) {
        // An incomplete last record is dropped: 10 bytes give two points.
        if (file_read(4, record) < 4) break;
        TrackPoint& p = track_points[track_point_count];
        p.x = int16_t(record[0] | (record[1] << 8));
        p.y = int16_t(record[2] | (record[3] << 8));
        ++track_point_count;
    }
    file_close();
    // A chain without points cannot be followed.
    return track_point_count == 0 ? ERR_FILE_MISSING : 0;
}
