#!/usr/bin/env python3
"""What the game sounds like, in figures, from the WAV files of headless runs.

    scripts/sound_figures.py BUILD_DIR [--keep DIR]

Runs the program of BUILD_DIR headless through five scenes with --wav (and
--trace where a race is played) and prints one table:

  menu          150 s on the main menu (the title tune, the attract title)
  practice      PRACTICE, the first course, the round banner, the grid list,
                the start lights with the car standing
  race          the golden replay of course 0 following car 0, then the view
                point select until the keys leave it
  pause         the golden replay of course 1, paused for 200 ticks
  control_line  the golden replay of course 0 from the control line

Plain python3 (no numpy): a radix-2 FFT, Blackman-Harris windows. The runs
and their WAV files stay in DIR with --keep.
"""
import argparse
import array
import cmath
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import wave

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GOLDEN = os.path.join(REPO, "tests", "shell", "golden")
RATE = 48000
FULL = 32768.0

# --- the machine's retrace timing, read from the clock's own header -------


def retrace_timing():
    text = open(os.path.join(REPO, "src", "machine", "retrace_clock.h")).read()
    frame = int(re.search(r"kFrame\{(\d+)\}", text).group(1))
    num, den = (int(v) for v in re.search(r"kRetrace\{kFrame \* (\d+) / (\d+)\}", text).groups())
    return frame, frame - frame * num // den


FRAME_NS, ACTIVE_NS = retrace_timing()
MASTER_CLOCK = int(re.search(r"kMasterClock = (\d+)", open(os.path.join(REPO, "src", "machine", "ssg.h")).read()).group(1))


def sample_at(tick):
    """The first sample at or after the start of retrace `tick`."""
    return (FRAME_NS * tick + ACTIVE_NS) * RATE // 1000000000


# The driver writes the chip's registers at the start of each retrace; a
# change is in the samples over the next 40 (the board's band-limited step),
# so a tick's steady sound is taken from this many samples after its start.
SETTLE_SAMPLES = 44


def steady_part(samples, tick, ticks=1):
    """The samples of `ticks` ticks from `tick` in which the registers stand."""
    return samples[sample_at(tick) + SETTLE_SAMPLES : sample_at(tick + ticks)]


TICK_SAMPLES = FRAME_NS * RATE / 1e9

# --- runs --------------------------------------------------------------------


def tap(keys, tick, key):
    keys.append("%d %s" % (tick, key))
    keys.append("%d" % (tick + 6))


def replay_keys(frames, view_up=False, pause=None):
    """REPLAY, the only course with a replay, car 0 (or the control line)."""
    keys = []
    tap(keys, 10, "DOWN")
    tap(keys, 22, "Z")
    tap(keys, 50, "Z")
    if view_up:
        tap(keys, 64, "UP")
    tap(keys, 80, "Z")
    pause_ticks = 0
    if pause:
        at, pause_ticks = pause
        tap(keys, at, "ESC")
        tap(keys, at + 6 + pause_ticks, "ESC")
    leave = 80 + 2000 + 2 * frames + pause_ticks
    tap(keys, leave, "ESC")
    return keys, leave, leave + 60


def golden_frames(course):
    with open(os.path.join(GOLDEN, "trace.%03d" % course)) as f:
        return sum(1 for line in f if line.startswith("frame "))


class Run:
    def __init__(self, name, samples, trace, leave=None):
        self.name, self.samples, self.trace, self.leave = name, samples, trace, leave


def run_program(build, work, name, args, keys, replay=None):
    folder = os.path.join(work, name)
    os.makedirs(folder, exist_ok=True)
    shutil.copy(os.path.join(build, "zoltrax"), folder)
    book = os.path.join(build, "data", "zolt.dat")
    shutil.copy(book if os.path.exists(book) else os.path.join(build, "zolt.dat"), folder)
    if replay is not None:
        shutil.copy(os.path.join(GOLDEN, "zoltvtr.%03d" % replay), folder)
    with open(os.path.join(folder, "keys.txt"), "w") as f:
        f.write("\n".join(keys) + "\n")
    command = ["./zoltrax", "--headless", "-l", "--keys=keys.txt", "--wav=sound.wav", "--trace=trace.txt"] + args
    subprocess.run(command, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with wave.open(os.path.join(folder, "sound.wav")) as w:
        assert w.getframerate() == RATE and w.getsampwidth() == 2 and w.getnchannels() == 1
        raw = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        raw.byteswap()
    samples = [v / FULL for v in raw]
    trace = []
    trace_path = os.path.join(folder, "trace.txt")
    if os.path.exists(trace_path):
        with open(trace_path) as f:
            trace = [parse_frame(line) for line in f if line.startswith("frame ")]
    return Run(name, samples, trace)


def parse_frame(line):
    head, *cars = line.split("|")
    tick = int(re.search(r"tick=(\d+)", head).group(1))
    parsed = []
    for car in cars:
        v = [int(x) for x in car.split()[:12]]
        parsed.append({"x": v[0], "y": v[1], "speed": v[3], "skid": v[6], "spin": v[7], "lap": v[9]})
    return {"tick": tick, "cars": parsed}


def default_volume(build):
    out = subprocess.run([os.path.join(build, "zoltrax"), "--help"], capture_output=True, text=True)
    return int(re.search(r"--volume=N.*\(default (\d+)\)", out.stdout + out.stderr).group(1))


def course_line_and_height(course):
    text = open(os.path.join(REPO, "data", "courses", "course_%03d.txt" % course)).read()
    line = int(re.search(r"^line (\d+)", text, re.M).group(1))
    rows = int(re.search(r"^rows (\d+)", text, re.M).group(1))
    return line, rows * 16


# --- signal helpers ---------------------------------------------------------


def fft(values):
    """Radix-2 FFT of a list whose length is a power of two."""
    n = len(values)
    a = [complex(v) for v in values]
    j = 0
    for i in range(1, n):
        bit = n >> 1
        while j & bit:
            j ^= bit
            bit >>= 1
        j |= bit
        if i < j:
            a[i], a[j] = a[j], a[i]
    size = 2
    while size <= n:
        w_step = cmath.exp(-2j * math.pi / size)
        half = size // 2
        twiddles = [w_step**k for k in range(half)]
        for start in range(0, n, size):
            for k in range(half):
                t = twiddles[k] * a[start + k + half]
                u = a[start + k]
                a[start + k] = u + t
                a[start + k + half] = u - t
        size *= 2
    return a


def blackman_harris(n):
    c = (0.35875, 0.48829, 0.14128, 0.01168)
    return [c[0] - c[1] * math.cos(2 * math.pi * i / (n - 1)) + c[2] * math.cos(4 * math.pi * i / (n - 1))
            - c[3] * math.cos(6 * math.pi * i / (n - 1)) for i in range(n)]


def power_spectrum(segment, size):
    """|X|^2 of the windowed, mean-free segment, zero-padded to `size` bins."""
    n = len(segment)
    mean = sum(segment) / n
    w = blackman_harris(n)
    x = [(segment[i] - mean) * w[i] for i in range(n)] + [0.0] * (size - n)
    return [abs(v) ** 2 for v in fft(x)[: size // 2]]


def db(ratio):
    return 10 * math.log10(ratio) if ratio > 0 else float("-inf")


def rms(s):
    if not s:
        return 0.0
    mean = sum(s) / len(s)
    return math.sqrt(sum((v - mean) ** 2 for v in s) / len(s))


def dbfs(level):
    return 20 * math.log10(level) if level > 0 else float("-inf")


def peak_frequency(spectrum, size, low, high):
    """The strongest bin between `low` and `high` Hz, refined by a parabola."""
    lo, hi = int(low * size / RATE), int(high * size / RATE)
    k = max(range(lo, hi), key=lambda i: spectrum[i])
    a, b, c = (math.log(spectrum[i] + 1e-30) for i in (k - 1, k, k + 1))
    shift = 0.5 * (a - c) / (a - 2 * b + c) if a - 2 * b + c != 0 else 0
    return (k + shift) * RATE / size, spectrum[k]


def chip_tone(f):
    """The nearest frequency a tone channel plays: master clock / (64 TP)."""
    tp = max(1, round(MASTER_CLOCK / (64 * f)))
    return MASTER_CLOCK / (64 * tp)


def cos_sum(w, n):
    """Sum of cos(w i) and of sin(w i) for i = 0 .. n-1."""
    half = math.sin(w / 2)
    if abs(half) < 1e-12:
        return float(n), 0.0
    k = math.sin(n * w / 2) / half
    return k * math.cos((n - 1) * w / 2), k * math.sin((n - 1) * w / 2)


def solve(matrix, rhs):
    """Gaussian elimination with partial pivoting."""
    n = len(rhs)
    a = [row[:] + [rhs[i]] for i, row in enumerate(matrix)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(a[r][col]))
        a[col], a[pivot] = a[pivot], a[col]
        p = a[col][col]
        if abs(p) < 1e-12:
            continue
        for r in range(col + 1, n):
            f = a[r][col] / p
            if f:
                row, top = a[r], a[col]
                for c in range(col, n + 1):
                    row[c] -= f * top[c]
    x = [0.0] * n
    for r in range(n - 1, -1, -1):
        if abs(a[r][r]) < 1e-12:
            continue
        x[r] = (a[r][n] - sum(a[r][c] * x[c] for c in range(r + 1, n))) / a[r][r]
    return x


def basis(tones, below=RATE / 2):
    """The columns of a fit: an offset, then cos and sin of each odd harmonic
    below `below` Hz of each square wave in `tones` (angular step per sample)."""
    columns = [(0.0, "c")]
    for f in tones:
        for h in range(1, int(below / f) + 1, 2):
            w = 2 * math.pi * h * f / RATE
            columns += [(w, "c"), (w, "s")]
    return columns


# A fit also takes a slow drift, a cubic over the stretch: the tail of the
# line's coupling capacitor letting go of an offset.
DRIFT_DEGREE = 3


def harmonic_fit(segment, tones, below=RATE / 2):
    """Least squares of the segment by the basis of `tones` and a drift:
    (the harmonics' energy, what is left of the segment)."""
    n = len(segment)
    columns = basis(tones, below)
    m = len(columns)
    gram = [[0.0] * m for _ in range(m)]
    for i, (wa, ka) in enumerate(columns):
        for j in range(i, m):
            wb, kb = columns[j]
            cd, sd = cos_sum(wa - wb, n)
            cs, ss = cos_sum(wa + wb, n)
            if ka == "c" and kb == "c":
                v = (cd + cs) / 2
            elif ka == "s" and kb == "s":
                v = (cd - cs) / 2
            elif ka == "c":
                v = (ss - sd) / 2  # cos a sin b = (sin(a + b) - sin(a - b)) / 2
            else:
                v = (ss + sd) / 2
            gram[i][j] = gram[j][i] = v
    waves = [[math.cos(w * i) if kind == "c" else math.sin(w * i) for i in range(n)] for w, kind in columns]
    drift = [[(2 * i / (n - 1) - 1) ** d for i in range(n)] for d in range(1, DRIFT_DEGREE + 1)]
    for d, wave in enumerate(drift):
        row = [sum(a * b for a, b in zip(wave, other)) for other in waves + drift[: d + 1]]
        for j, v in enumerate(row[:m]):
            gram[j].append(v)
        gram.append(row[:m] + [0.0] * DRIFT_DEGREE)
        for j, v in enumerate(row[m:]):
            gram[m + d][m + j] = gram[m + j][m + d] = v
    waves += drift
    for row in gram:
        del row[m + DRIFT_DEGREE :]
    rhs = [sum(a * b for a, b in zip(segment, wave)) for wave in waves]
    # A touch of ridge keeps two tones a period apart from blowing up.
    ridge = 1e-9 * n
    for i in range(len(gram)):
        gram[i][i] += ridge
    c = solve(gram, rhs)
    harmonics = [0.0] * n
    rest = list(segment)
    for k, (ck, wave) in enumerate(zip(c, waves)):
        for i in range(n):
            rest[i] -= ck * wave[i]
            if 0 < k < m:
                harmonics[i] += ck * wave[i]
    return sum(v * v for v in harmonics), rest


def fit_left(segment, tones):
    return sum(v * v for v in harmonic_fit(segment, tones)[1])


def best_period(segment, tones, i, periods):
    """Tone i moved to the period among `periods` whose fit leaves least."""
    best = None
    for tp in periods:
        f = MASTER_CLOCK / (64 * tp)
        if tp <= 0 or any(abs(f - t) < 0.01 for j, t in enumerate(tones) if j != i):
            continue
        trial = tones[:i] + [f] + tones[i + 1 :]
        left = fit_left(segment, trial)
        if best is None or left < best[0]:
            best = (left, trial)
    return best[1] if best else tones


def next_tones(segment, tones, rest):
    """The tones with one more: at the period, near the peak of what is left
    or within 4 % of the last tone found, that leaves least; then, as two
    tones a few hundredths apart blur into one peak, the last tone's period
    and the new one's again, two either side."""
    size = 8192
    peak, _ = peak_frequency(power_spectrum(rest, size), size, 40, 2500)
    last = round(MASTER_CLOCK / (64 * tones[-1]))
    guesses = {round(MASTER_CLOCK / (64 * peak)) + d for d in range(-3, 4)}
    guesses |= {last + d for d in range(-last * 4 // 100 - 1, last * 4 // 100 + 2)}
    more = best_period(segment, tones + [peak], len(tones), sorted(guesses))
    for i in (len(tones) - 1, len(tones)):
        tp = round(MASTER_CLOCK / (64 * more[i]))
        more = best_period(segment, more, i, range(tp - 2, tp + 3))
    return more


def aliasing(segment, hint_low, hint_high, most_tones=3):
    """What of a steady stretch of square waves is not their harmonics (dB
    under the harmonics): the tone between `hint_low` and `hint_high` Hz and
    up to two more found one at a time (next_tones), each at a period the
    chip plays, fitted with their odd harmonics by least squares; the rest is
    what folded back from above 24 kHz (and anything else not periodic)."""
    size = 8192
    tones = [chip_tone(peak_frequency(power_spectrum(segment, size), size, hint_low, hint_high)[0])]
    harmonics, rest = harmonic_fit(segment, tones)
    left = sum(v * v for v in rest)
    # Rounding to 16 bits leaves about this much of any sound.
    rounding = len(segment) / FULL**2 / 12
    while len(tones) < most_tones and left > 4 * rounding:
        more = next_tones(segment, tones, rest)
        more_harmonics, more_rest = harmonic_fit(segment, more)
        more_left = sum(v * v for v in more_rest)
        if more_left > left / 2:  # no tone there: what is left is not periodic
            break
        tones, harmonics, rest, left = more, more_harmonics, more_rest, more_left
    return db(left / harmonics) if harmonics > 0 else None


def median(values):
    values = sorted(v for v in values if v is not None)
    return values[len(values) // 2] if values else None


def spectral_shape(samples, start, end):
    """Share of the power above 10 kHz (dB) and the spectral centroid (Hz),
    Welch's average of 4096-sample windows."""
    size = 4096
    total = [0.0] * (size // 2)
    step = max(size, (end - start - size) // 120)
    for at in range(start, end - size, step):
        for i, p in enumerate(power_spectrum(samples[at : at + size], size)):
            total[i] += p
    power = sum(total[1:])
    above = sum(total[int(10000 * size / RATE) :])
    centroid = sum(i * RATE / size * p for i, p in enumerate(total)) / power
    return db(above / power), centroid


def silences(samples, start, end, shortest_ms, still=1e-3):
    """Stretches of at least `shortest_ms` in which no sample moves by more
    than `still` from the one before (nothing sounding; a decaying offset is
    still); (start sample, length in ms) each."""
    out, run_start = [], None
    shortest = shortest_ms * RATE // 1000
    for i in range(start + 1, end):
        quiet = abs(samples[i] - samples[i - 1]) < still
        if quiet and run_start is None:
            run_start = i
        elif not quiet and run_start is not None:
            if i - run_start >= shortest:
                out.append((run_start, (i - run_start) * 1000 / RATE))
            run_start = None
    if run_start is not None and end - run_start >= shortest:
        out.append((run_start, (end - run_start) * 1000 / RATE))
    return out


def repeat_seconds(samples, first_tick):
    """The shortest lag of a second or more, in ticks, after which the
    sound's level tick by tick (the driver changes the chip's registers only
    at the retraces) repeats for the next 500 ticks, a correlation over
    0.95: the tune's length in seconds, or None."""
    levels = []
    t = first_tick
    while sample_at(t + 1) <= len(samples):
        levels.append(rms(samples[sample_at(t) : sample_at(t + 1)]))
        t += 1
    span = 500

    def correlation(lag, count):
        a, b = levels[:count], levels[lag : lag + count]
        ma, mb = sum(a) / count, sum(b) / count
        da, db_ = [v - ma for v in a], [v - mb for v in b]
        norm = math.sqrt(sum(v * v for v in da) * sum(v * v for v in db_))
        return sum(x * y for x, y in zip(da, db_)) / norm if norm > 0 else 0

    for lag in range(57, len(levels) - span):
        if correlation(lag, 40) > 0.9 and correlation(lag, span) > 0.95:
            return lag * TICK_SAMPLES / RATE
    return None


def stop_figures(samples, stop, after_ms=400):
    """At a stop asked for at sample `stop`: the last step bigger than
    1/1000 of full scale before nothing moves any more, its size, and the
    time from the stop to it (how long the sound takes to end)."""
    end = min(len(samples), stop + after_ms * RATE // 1000)
    last = None
    for i in range(max(1, stop - RATE // 10), end):
        if abs(samples[i] - samples[i - 1]) >= 1e-3:
            last = i
    if last is None:
        return 0.0, 0.0
    return abs(samples[last] - samples[last - 1]), (last - stop) * 1000 / RATE


# --- the table --------------------------------------------------------------


def figures(build, work):
    rows = []

    def row(what, value):
        rows.append((what, value))

    volume = default_volume(build)

    # The main menu.
    menu = run_program(build, work, "menu", ["--max-ticks=8500"], ["0"])
    start = sample_at(120)
    forty = start + 40 * RATE
    m = menu.samples
    row("menu: DC offset (mean, full scale)", "%+.4f" % (sum(m[start:forty]) / (forty - start)))
    above, centroid = spectral_shape(m, start, forty)
    row("menu: power above 10 kHz", "%.1f dB" % above)
    row("menu: spectral centroid", "%.0f Hz" % centroid)
    gaps = silences(m, start, forty, 12)
    row("menu: total silences of 12 ms or more in 40 s", "%d%s" % (len(gaps), " (%.0f-%.0f ms)" % (
        min(g[1] for g in gaps), max(g[1] for g in gaps)) if gaps else ""))
    rep = repeat_seconds(m, 120)
    row("menu: the tune repeats after", "%.1f s" % rep if rep else "over %.0f s" % ((len(m) - start) / RATE / 2))
    menu_rms = rms(m[start:forty])
    row("menu: loudness (RMS)", "%.1f dBFS" % dbfs(menu_rms))
    mean = sum(m[start:forty]) / (forty - start)
    row("menu: peak", "%.1f dBFS" % dbfs(max(abs(v - mean) for v in m[start:forty])))
    row("window at the default volume %d: menu RMS" % volume, "%.1f dBFS" % (dbfs(menu_rms) + dbfs(volume / 100)))

    # PRACTICE on the first course, the car standing at the start.
    keys = []
    tap(keys, 40, "Z")
    tap(keys, 80, "Z")
    practice = run_program(build, work, "practice", ["--max-ticks=1400"], keys)
    p = practice.samples
    # The A6 of the confirm chirp (its fourth to eleventh frames), one tick at
    # a time while it is within 6 dB of its loudest.
    chirp = []
    for t in range(80, 120):
        seg = steady_part(p, t)
        if rms(seg) > 1e-3:
            f, _ = peak_frequency(power_spectrum(seg, 4096), 4096, 1000, 3000)
            if 1700 < f < 1850:
                chirp.append((rms(seg), seg))
    loudest = max((level for level, _ in chirp), default=0)
    value = median([aliasing(seg, 1700, 1850) for level, seg in chirp if level >= loudest / 2])
    row("confirm chirp (1,783 Hz): aliasing", "%.1f dB" % value if value is not None else "not found")
    first_race_tick = practice.trace[0]["tick"] if practice.trace else 1400
    dead = silences(p, sample_at(84), sample_at(first_race_tick + 150), 500)
    longest = max((g[1] for g in dead), default=0) / 1000
    row("course chosen to start lights: longest silence", "%.1f s" % longest)

    # The race of course 0 following car 0.
    frames = golden_frames(0)
    keys, leave, last = replay_keys(frames)
    race = run_program(build, work, "race", ["-c3", "--max-ticks=%d" % last], keys, replay=0)
    r = race.samples
    ticks = [f["tick"] for f in race.trace]
    a, b = sample_at(ticks[0]), sample_at(ticks[-1])
    row("race: DC offset (mean, full scale)", "%+.4f" % (sum(r[a:b]) / (b - a)))
    top = max(f["cars"][0]["speed"] for f in race.trace)
    steady_ticks = [f["tick"] for i, f in enumerate(race.trace[40:-40], 40)
              if all(g["cars"][0]["speed"] == top and g["cars"][0]["skid"] == 0 and g["cars"][0]["spin"] == 0
                     for g in race.trace[i - 2 : i + 3])]
    at_top = len([f for f in race.trace if f["cars"][0]["speed"] == top]) / len(race.trace)
    row("race: car 0 at its top speed", "%.0f %% of the frames" % (100 * at_top))
    engine = []
    for t in steady_ticks[:: max(1, len(steady_ticks) // 4)][:4]:
        engine.append(aliasing(steady_part(r, t), 150, 300))
    value = median(engine)
    row("engine at top speed: aliasing", "%.1f dB" % value if value is not None else "not found")
    pitches = []
    for t in steady_ticks[::6]:
        seg = steady_part(r, t, 2)
        f, _ = peak_frequency(power_spectrum(seg, 8192), 8192, 150, 300)
        pitches.append(round(f))
    row("engine at top speed: pitches heard", "%d-%d Hz, %d different" % (min(pitches), max(pitches), len(set(pitches))))
    race_rms = rms(r[a:b])
    row("race: loudness (RMS)", "%.1f dBFS" % dbfs(race_rms))
    jingles = []
    for i in range(1, len(race.trace)):
        if race.trace[i]["cars"][0]["lap"] != race.trace[i - 1]["cars"][0]["lap"]:
            t = race.trace[i]["tick"]
            jingles.append(rms(r[sample_at(t) : sample_at(t + 20)]))
    jingle_rms = sum(jingles) / len(jingles) if jingles else 0
    row("lap jingles: loudness (RMS over their 20 ticks)", "%.1f dBFS" % dbfs(jingle_rms))
    levels = [dbfs(menu_rms), dbfs(race_rms), dbfs(jingle_rms)]
    row("menu, race and jingles: spread", "%.1f dB" % (max(levels) - min(levels)))
    # The race ends in the frame after the last one traced (two ticks on).
    cut, ms = stop_figures(r, sample_at(ticks[-1] + 2))
    row("race end: last step before silence, time to it", "%.4f FS, %.0f ms" % (cut, ms))
    after = silences(r, sample_at(ticks[-1] + 60), sample_at(leave), 500)
    row("after the race, view point select: longest silence", "%.1f s" % (max((g[1] for g in after), default=0) / 1000))

    # The pause in course 1's replay.
    frames = golden_frames(1)
    keys, leave, last = replay_keys(frames, pause=(1500, 200))
    paused = run_program(build, work, "pause", ["-c0", "--max-ticks=%d" % last], keys, replay=1)
    ticks = [f["tick"] for f in paused.trace]
    stop_tick = next(ticks[i - 1] for i in range(1, len(ticks)) if ticks[i] - ticks[i - 1] > 200)
    # The pause is asked for as soon as the last frame before it is traced.
    cut, ms = stop_figures(paused.samples, sample_at(stop_tick))
    row("pause: last step before silence, time to it", "%.4f FS, %.0f ms" % (cut, ms))
    hits = []
    for i in range(1, len(paused.trace)):
        was, now = paused.trace[i - 1]["cars"][0]["speed"], paused.trace[i]["cars"][0]["speed"]
        if was > 0 > now:
            t = paused.trace[i]["tick"]
            s = paused.samples[sample_at(t) : sample_at(t + 12)]
            hits.append("%.1f dBFS peak at speed %d" % (dbfs(max(abs(v - sum(s) / len(s)) for v in s)), was))
    row("wall hits in course 1's replay", "; ".join(hits) if hits else "none")

    # Course 0 from the control line.
    frames = golden_frames(0)
    keys, leave, last = replay_keys(frames, view_up=True)
    fixed = run_program(build, work, "control_line", ["-c3", "--max-ticks=%d" % last], keys, replay=0)
    line, height = course_line_and_height(0)

    def distance(car):
        dy = (car["y"] - line) % height
        return min(dy, height - dy)

    off, near = [], []
    for f in fixed.trace[60:]:
        seg = fixed.samples[sample_at(f["tick"]) : sample_at(f["tick"] + 2)]
        d = [distance(c) for c in f["cars"]]
        if min(d) > 260:
            off.append(rms(seg))
        elif d[0] < 80:
            near.append(rms(seg))
    off_rms = math.sqrt(sum(v * v for v in off) / len(off)) if off else 0
    near_rms = math.sqrt(sum(v * v for v in near) / len(near)) if near else 0
    row("control line: every car off screen (RMS)", "%.1f dBFS (%d frames)" % (dbfs(off_rms), len(off)))
    row("control line: car 0 at the line (RMS)", "%.1f dBFS (%d frames)" % (dbfs(near_rms), len(near)))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="a build folder with zoltrax and its record book")
    parser.add_argument("--keep", help="keep the runs and their WAV files in this folder")
    args = parser.parse_args()
    work = args.keep or tempfile.mkdtemp(prefix="zoltrax_sound_")
    try:
        rows = figures(os.path.abspath(args.build), work)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    width = max(len(w) for w, _ in rows)
    for what, value in rows:
        print("%-*s  %s" % (width, what, value))


if __name__ == "__main__":
    main()
