// Traces of the first frame (camera 1.5, 1.5, heading 0) as `frame_dump --trace C` prints
// them, for the page's unit tests.

// Column 200.
export const START_CENTRE = {
    posX: Math.fround(1.5), posY: Math.fround(1.5), dirX: 1, dirY: 0, planeX: -0,
    planeY: Math.fround(0.800000012), mapX0: 1, mapY0: 1, column: 200,
    cameraX: Math.fround(-8.12113285e-07), rayDirX: 1, rayDirY: Math.fround(-6.49690662e-07),
    zeroX: 0, zeroY: 0, a: 1, b: Math.fround(4.22097958e-13), deltaDistX: Math.fround(1.00169575),
    deltaDistY: Math.fround(1540419.12), stepX: 1, stepY: -1, sideDistX: Math.fround(0.500847876),
    sideDistY: Math.fround(770209.562), count: 2, hit: 91, mapX: 3, mapY: 1, side: 0,
    perpNum: Math.fround(1.5), perpRaw: Math.fround(1.5), perpDist: Math.fround(1.5), clamped: 0,
    lineH: 0, lift: 0, start: 0, top: 0, bottom: 0, wallSum: 0, wallX: 0, W: 0, H: 0, texX0: 0,
    mirrored: 0, held: 0, texX: 0, step: 0, texPos: 0, depth: 150, darkened: 0, ceilEnd: 151,
    wallEnd: 151,
    steps: [
        {
            side: 0, tie: 0, sideDistX: Math.fround(0.500847876),
            sideDistY: Math.fround(770209.562),
            sideDist: Math.fround(1.50254369), mapX: 2, mapY: 1, cell: 32,
        },
        {
            side: 0, tie: 0, sideDistX: Math.fround(1.50254369), sideDistY: Math.fround(770209.562),
            sideDist: Math.fround(2.50423956), mapX: 3, mapY: 1, cell: 91,
        },
    ],
};

// Column 0.
export const START_LEFT = {
    posX: Math.fround(1.5), posY: Math.fround(1.5), dirX: 1, dirY: 0, planeX: -0,
    planeY: Math.fround(0.800000012), mapX0: 1, mapY0: 1, column: 0, cameraX: -1, rayDirX: 1,
    rayDirY: Math.fround(-0.800000012), zeroX: 0, zeroY: 0, a: 1, b: Math.fround(0.640000045),
    deltaDistX: Math.fround(1.28267395), deltaDistY: Math.fround(1.60358465), stepX: 1, stepY: -1,
    sideDistX: Math.fround(0.641336977), sideDistY: Math.fround(0.801792324), count: 2, hit: 65,
    mapX: 2, mapY: 0, side: 1, perpNum: Math.fround(-0.5), perpRaw: Math.fround(0.625),
    perpDist: Math.fround(0.625), clamped: 0, lineH: 480, lift: 240, start: -90, top: 0,
    bottom: 299,
    wallSum: Math.fround(2.125), wallX: Math.fround(0.125), W: 128, H: 128, texX0: 16, mirrored: 0,
    held: 0, texX: 16, step: Math.fround(0.266112268), texPos: Math.fround(23.9501038), depth: 62,
    darkened: 1, ceilEnd: 0, wallEnd: 300,
    steps: [
        {
            side: 0, tie: 0, sideDistX: Math.fround(0.641336977),
            sideDistY: Math.fround(0.801792324),
            sideDist: Math.fround(1.92401099), mapX: 2, mapY: 1, cell: 32,
        },
        {
            side: 1, tie: 0, sideDistX: Math.fround(1.92401099),
            sideDistY: Math.fround(0.801792324),
            sideDist: Math.fround(2.40537691), mapX: 2, mapY: 0, cell: 65,
        },
    ],
};
