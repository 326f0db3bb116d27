-- Every number here is exact as a single: the float and the double builds
-- store the same values, so their chunks differ only in layout.
local function show(...)
  local parts = {}
  for i = 1, select("#", ...) do parts[#parts + 1] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end

local halves = { 0.5, -1.25, 1024.75, 3.0517578125e-05, 2^24, -0.0, 65536 }
local sum = 0
for i = 1, #halves do
  sum = sum + halves[i] * i
  show(i, string.format("%.9g", halves[i]), string.format("%.9g", sum))
end
show(7 / 2, 255 % 16, 2^10, -3 * 4.5, 1e10 / 1024)

-- Strings holding bytes 03 and 00, which a scan for byte 3 stops at.
local bytes = "a\3b\0c\3\3\0"
show(#bytes, bytes:byte(2), bytes:byte(4), string.format("%q", "x\3y"):len())

-- Nested functions with upvalues, booleans and nil constants.
local function counter(step)
  local n = 0
  return function(flag)
    if flag == nil then n = n + step elseif flag == false then n = n - step else n = 0 end
    return n
  end
end
local c = counter(0.25)
show(c(), c(), c(false), c(true), c(nil))
local t = { yes = true, no = false, none = nil, [1.5] = "one and a half" }
show(t.yes, t.no, t.none, t[1.5])
