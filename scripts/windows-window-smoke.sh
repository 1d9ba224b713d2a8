#!/usr/bin/env bash
# shellcheck disable=SC2034,SC2154  # $work comes from the caller; window_result goes to it
# Sourced by scripts/windows-test.sh after scripts/windows-wine.sh: the installed vimbo.exe
# under Wine on a virtual X display (Xvfb, no window manager), driven as a technician drives it
# with xdotool's mouse and keys, and read from outside through its session record, its
# windows' places and the colour of its "Com/usb" button.
#
# VIMBO_SMOKE_WINDOW_PLACES=0 leaves out the check that the GSM check's window opens beside
# the main window, VIMBO_SMOKE_PORT_LOSS=0 the unplug and return under Wine; both are on.

# The form's controls in pixels from the client area's corner (twips / 15; app/control_table).
readonly com_usb_face="314 10"      # inside "Com/usb", left of its caption
readonly initialize_button="352 151"
readonly read_eep_button="190 292"
readonly exit_button="352 172"
# The log and the command line: nothing of ours may open over them. x y width height.
readonly log_area="2 3 306 235"
readonly command_line_area="2 240 393 19"
readonly orange_red="#FF0F00"

# A virtual X display; -noreset keeps it when the last client goes (Wine's windows come and
# go). Its screen is also a file, $work/Xvfb_screen0 (XWD format), read for a pixel's colour
# and for the screenshots. Sets DISPLAY and xvfb_pid.
xvfb_pid=""
xvfb_start() {
    local number_file=$work/xvfb-display
    rm -f "$number_file"
    Xvfb -displayfd 9 -noreset -nolisten tcp -screen 0 1024x768x24 -fbdir "$work" \
        9>"$number_file" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    # Up to 30 s: on a loaded machine its start alone has taken more than 5.
    for _ in $(seq 300); do
        [ -s "$number_file" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$number_file" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; return 1; }
    DISPLAY=:$(cat "$number_file")
    export DISPLAY
}

xvfb_stop() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
}

# The visible top-level window with this exact title, waited for at most the given seconds.
window_titled() {
    local title=$1 limit=$2 id
    for _ in $(seq $((limit * 5))); do
        id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}

# "x y width height" of a window on the screen.
window_rect() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$')"
    echo "$X $Y $WIDTH $HEIGHT"
}

# Clicks at a point ("x y") of the main window's client area.
click_at() {
    local x y
    read -r x y <<<"$1"
    xdotool mousemove --sync $((main_x + x)) $((main_y + y)) click 1
}

# The colour (#RRGGBB) of "Com/usb"'s face as soon as it is (is COLOUR) or is not (not COLOUR)
# the given one, else after 5 s: the record has its line before the button is repainted.
com_usb_face_when() {
    local relation=$1 colour=$2 x y face
    read -r x y <<<"$com_usb_face"
    for _ in $(seq 25); do
        face=$(screen_pixel $((main_x + x)) $((main_y + y)))
        case $relation in
            is) [ "$face" = "$colour" ] && break ;;
            not) [ "$face" != "$colour" ] && break ;;
        esac
        sleep 0.2
    done
    echo "$face"
}

# The colour (#RRGGBB) of a pixel of the screen file: an XWD header (big-endian 32-bit fields:
# its own size first, bytes_per_line the 13th, the colour map's length the 20th), the colour
# map (12 bytes an entry), then the rows, 4 bytes a pixel, blue first.
screen_pixel() {
    local x=$1 y=$2 file=$work/Xvfb_screen0 header line colours
    field() { od -A n -t u4 --endian=big -j "$1" -N 4 "$file" | tr -d ' '; }
    header=$(field 0)
    line=$(field 48)
    colours=$(field 76)
    od -A n -t x1 -j $((header + colours * 12 + y * line + x * 4)) -N 3 "$file" |
        awk '{ printf "#%s%s%s\n", toupper($3), toupper($2), toupper($1) }'
}

# Saves an area ("x y w h") of the screen as a PNG (needs ImageMagick).
screenshot() {
    local x y w h
    read -r x y w h <<<"$1"
    xdotool mousemove --sync 1023 767  # the pointer out of the picture
    convert "xwd:$work/Xvfb_screen0" -crop "${w}x$h+$x+$y" +repage "$2"
}

# Do the rectangles "x y w h" overlap?
overlaps() {
    local ax ay aw ah bx by bw bh
    read -r ax ay aw ah <<<"$1"
    read -r bx by bw bh <<<"$2"
    [ "$ax" -lt $((bx + bw)) ] && [ "$bx" -lt $((ax + aw)) ] &&
        [ "$ay" -lt $((by + bh)) ] && [ "$by" -lt $((ay + ah)) ]
}

# Whether a rectangle ("x y w h") lies whole on the 1024x768 screen.
on_the_screen() {
    local x y w h
    read -r x y w h <<<"$1"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1024 ] && [ $((y + h)) -le 768 ]
}

# An area of the main window ("x y w h" from its corner) on the screen.
on_screen() {
    local x y w h
    read -r x y w h <<<"$1"
    echo "$((main_x + x)) $((main_y + y)) $w $h"
}

window_failed() {
    echo "WINDOW SMOKE FAILED: $*" >&2
    window_result=1
}

# A line of today's session record, waited for at most the given seconds.
record_says() {
    local records=("$window_dir"/logs/vimbo-*.log)
    wait_for_line "${records[0]}" "$1" "$2"
}

expect_record() {
    local what=$1 pattern=$2 limit=$3
    if record_says "$pattern" "$limit"; then
        echo "  ok: $what"
    else
        window_failed "$what: no line /$pattern/ in the session record within $limit s"
    fi
}

# The smoke. The simulator runs on COM3 (sim_start); the prefix maps COM3 to its link.
# Sets window_result (0: all held) and leaves the backup in $window_dir/2418wine.eep.
window_smoke() {
    local prefix=$1 shots=$2
    window_result=0
    window_dir=$work/window
    rm -rf "$window_dir"
    mkdir -p "$window_dir"
    printf '3    Last selected CommPort Number.\r\n9600    Last selected Baud Rate.\r\nM35    Last selected GSM Engine.\r\n' \
        >"$window_dir/vimbo.set"

    (cd "$window_dir" && WINEPREFIX=$prefix exec timeout 300 wine 'C:\Vimbo\vimbo.exe') \
        >"$work/window.log" 2>&1 &
    local wine_pid=$!
    local main
    main=$(window_titled '(VIMBO| SMS CONTROLLER\.*)' 60) ||
        { window_failed "no main window within 60 s"; kill "$wine_pid" 2>/dev/null; return; }
    local main_w main_h
    read -r main_x main_y main_w main_h <<<"$(window_rect "$main")"
    echo "  main window at $main_x,$main_y, ${main_w}x$main_h"
    expect_record "COM 3 of vimbo.set opened at start" 'COMM:3 9600b/s\.N\.8\.1\.\.\.' 30

    click_at "$initialize_button"
    expect_record "Initialize: the board's sign-on" '< .*SMS CONTROLLER SIM V1\.0 READY' 20

    # Read EEP: the name dialog answered with a name and Enter, then Initialize.
    click_at "$read_eep_button"
    local dialog
    if dialog=$(window_titled 'Read SMS controller EEPROM parameters\.\.\.' 20); then
        xdotool windowfocus --sync "$dialog"
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 20 '2418wine.eep'
        xdotool key Return
        expect_record "Read EEP: the name taken" 'Transfer start: EEPROM read, file 2418wine\.eep' 10
        click_at "$initialize_button"
        expect_record "Read EEP: the backup saved" 'Done and saved to; 2418wine\.eep' 120
    else
        window_failed "Read EEP opened no name dialog"
    fi
    [ -z "$shots" ] || screenshot "$main_x $main_y $main_w $main_h" "$shots/screenshot-windows.png"

    if [ "${VIMBO_SMOKE_PORT_LOSS:-1}" = 1 ]; then
        sim_command unplug || window_failed "the simulator did not unplug"
        expect_record "unplugged: the port's loss" 'COMM:3 lost: the device has gone away\.' 15
        local face
        face=$(com_usb_face_when is "$orange_red")
        if [ "$face" = "$orange_red" ]; then
            echo "  ok: \"Com/usb\" is orange-red"
        else
            window_failed "\"Com/usb\" is $face after the unplug, not $orange_red"
        fi
        sim_command replug || window_failed "the simulator did not replug"
        expect_record "replugged: the port opened again" 'COMM:3 is back: ' 15
        if [ "$face" = "$orange_red" ]; then
            face=$(com_usb_face_when not "$orange_red")
            if [ "$face" != "$orange_red" ]; then
                echo "  ok: \"Com/usb\" has its normal face again ($face)"
            else
                window_failed "\"Com/usb\" is still orange-red after the return"
            fi
        fi
    fi

    # Ctrl+G: the GSM check, in a window of its own beside the main window.
    xdotool windowfocus --sync "$main"
    xdotool key --clearmodifiers ctrl+g
    local gsm
    if gsm=$(window_titled 'GSM check' 20); then
        expect_record "Ctrl+G: the engine's answers" '\* GSM network: \+CREG: ' 30
        local gsm_rect
        gsm_rect=$(window_rect "$gsm")
        echo "  GSM check window at $gsm_rect (x y width height)"
        if [ "${VIMBO_SMOKE_WINDOW_PLACES:-1}" = 1 ]; then
            if overlaps "$gsm_rect" "$(on_screen "$log_area")" ||
                overlaps "$gsm_rect" "$(on_screen "$command_line_area")"; then
                window_failed "the GSM check's window covers the main window's log or command line"
            elif ! on_the_screen "$gsm_rect"; then
                window_failed "the GSM check's window runs off the screen"
            else
                echo "  ok: the GSM check's window is beside the main window"
            fi
        fi
        if [ -n "$shots" ]; then
            local gx gy gw gh left top right bottom
            read -r gx gy gw gh <<<"$gsm_rect"
            left=$((gx < main_x ? gx : main_x))
            top=$((gy < main_y ? gy : main_y))
            right=$((gx + gw > main_x + main_w ? gx + gw : main_x + main_w))
            bottom=$((gy + gh > main_y + main_h ? gy + gh : main_y + main_h))
            screenshot "$left $top $((right - left)) $((bottom - top))" \
                "$shots/screenshot-windows-gsm.png"
        fi
        # Escape closes it (it may cover the button column, Close/Exit included). It opened
        # without the keyboard: a click on its top edge, clear of its buttons, gives it that.
        local gx0 gy0 _w _h
        read -r gx0 gy0 _w _h <<<"$gsm_rect"
        xdotool mousemove $((gx0 + 4)) $((gy0 + 4)) click 1
        sleep 0.5
        xdotool key Escape
        local closed=0
        for _ in $(seq 25); do
            xdotool search --onlyvisible --name '^GSM check$' >/dev/null 2>&1 || { closed=1; break; }
            sleep 0.2
        done
        if [ "$closed" = 1 ]; then
            echo "  ok: Escape closed the GSM check's window"
        else
            window_failed "Escape did not close the GSM check's window"
        fi
    else
        window_failed "Ctrl+G opened no \"GSM check\" window"
    fi

    # Close/Exit ends the program and its record.
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    click_at "$exit_button"
    expect_record "Close/Exit: the record's last line" '\* Program exit' 20
    if ! wait "$wine_pid"; then
        window_failed "vimbo.exe did not end after Close/Exit (see $work/window.log)"
    fi
    echo "session record of the window:"
    grep -a -v -E '[<*] #[0-9A-F]{34}' "$window_dir"/logs/*.log || true
}
