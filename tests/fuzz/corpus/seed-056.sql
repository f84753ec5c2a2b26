x = 1 -- true & mod
 and y = #1/1/2000#