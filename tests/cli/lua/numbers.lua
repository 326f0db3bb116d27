-- Arithmetic on constants that are exact as singles (folded ones included):
-- each printed result depends on every bit of the constants it uses.
local halves = { 0.5, 1.5, -2.25, 1024.125, 3.0517578125e-05 }
local sum = 0
for i, h in ipairs(halves) do
  sum = sum + h * i
  print(i, h, string.format("%.17g", sum))
end
print(2^24, 16777216 + 2, -0.0, 1 / -0.0, 1e10 / 4)
print(string.format("%.17g %.17g", 6.103515625e-05, 3.4028234663852886e+38))
print(math.floor(7.75), math.fmod(10.5, 4), 255 % 16, 0x7f)
