#version 120

// Low mist: sunlit puffs, thin near the eye and soft against the ground.
uniform sampler2D dtexture;
uniform sampler2D Ztexture;
uniform vec2 persp;
uniform float scale;
uniform vec2 rozm;
uniform float clouds_col;
uniform vec3 sunpos;
uniform float dist_sun_cloud;
uniform float y_cloud_shadow;
uniform float top_cloud_light;
varying vec3 world;
varying vec3 eye;
varying vec2 uv;
varying float heightInPuff;

// Soft edges where the sprite meets the scene behind it.
float softness()
{
    float scene = texture2D(Ztexture, gl_FragCoord.xy / rozm).r;
    float zs = persp.x * persp.y / (persp.y - scene * (persp.y - persp.x));
    float zp = persp.x * persp.y / (persp.y - gl_FragCoord.z * (persp.y - persp.x));
    return clamp((zs - zp) * scale / persp.y * 50.0, 0.0, 1.0);
}

// A puff is lit from the sun's side and from above, shaded underneath, and
// glows where it stands in front of the sun.
vec3 puffLight(vec3 tex, float heightInPuff)
{
    vec3 toSun = normalize(sunpos - world);
    vec3 toEye = normalize(-eye);
    float behind = max(dot(normalize(gl_ModelViewMatrixInverse[2].xyz) * -1.0, toSun), 0.0);
    float silver = pow(behind, 8.0) * (1.0 - dist_sun_cloud);
    float top = mix(y_cloud_shadow, 1.0, clamp(heightInPuff, 0.0, 1.0)) * top_cloud_light;
    return tex * clouds_col * max(top, 0.15) + vec3(1.0, 0.95, 0.8) * silver * clouds_col;
}

void main()
{
    vec4 t = texture2D(dtexture, uv);
    float near = smoothstep(20.0, 200.0, length(eye));
    gl_FragColor = vec4(puffLight(t.rgb, heightInPuff), t.a * softness() * near * 0.6);
}
